// The progress indicator over the path label.
#include "view/progress.h"

#include "view/status_label.h"
#include "workspace/workspace.h"

#include <QProgressBar>

#include <algorithm>
#include <cstdint>

namespace quilmor {

namespace {

// Deleting a null pointer does nothing, so this may run with no bar up. The null left behind makes
// later step_progress and advance_progress calls return at once.
void remove_indicator()
{
    delete workspace.progress.bar;
    workspace.progress.bar = nullptr;
}

} // namespace

QProgressBar* start_progress(int total)
{
    ProgressIndicator& p = workspace.progress;
    remove_indicator();
    p.total = total;
    p.done = 0;
    // Calls per bar move, rounded up so that the range stays within 32767: a total of 32767 gives
    // 1, while 100000 gives 4 and a range of 25000.
    p.step = (total - 1) / 32767 + 1;
    if (total <= 0 || workspace.path_label == nullptr)
        return nullptr;
    auto* bar = new QProgressBar(workspace.path_label);
    bar->setGeometry(1, 1, 340, 16);
    bar->setTextVisible(false);
    bar->setRange(0, total / p.step);
    bar->setValue(0);
    bar->show();
    p.bar = bar;
    return bar;
}

void step_progress(int stop)
{
    ProgressIndicator& p = workspace.progress;
    if (p.bar == nullptr)
        return;
    // Tested before the count goes up, so the first call already moves the bar; with a step of 4,
    // calls 1, 5 and 9 do.
    if (p.done % p.step == 0)
        p.bar->setValue(p.bar->value() + 1);
    ++p.done;
    if (stop < 0 || p.done >= p.total)
        remove_indicator();
}

// Has the effect of that many step_progress calls with no stop, but sets the bar at most once.
void advance_progress(int calls)
{
    ProgressIndicator& p = workspace.progress;
    if (p.bar == nullptr || calls <= 0)
        return;
    // The bar advances on each call whose count before it is a multiple of step: after `done`
    // calls it stands at ceil(done / step).
    const auto done = std::min<long long>(static_cast<long long>(p.done) + calls, p.total);
    const long long step = p.step;
    // With a step of 4, going from 3 calls done to 9 takes the bar from 1 to 3, two moves.
    const auto moves = [step](long long made) {
        return static_cast<int>((made + step - 1) / step);
    };
    const int before = moves(p.done);
    const int after = moves(done);
    if (after != before)
        p.bar->setValue(p.bar->value() + (after - before));
    p.done = static_cast<std::int32_t>(done);
    if (p.done >= p.total)
        remove_indicator();
}

void restore_path_label()
{
    if (workspace.path_label == nullptr)
        return;
    workspace.path_label->blank();
    workspace.path_label->show_text(workspace.current_directory);
}

void ProgressIndicatorSink::start(int total)
{
    start_progress(total);
}

void ProgressIndicatorSink::advance(int steps)
{
    advance_progress(steps);
}

} // namespace quilmor
