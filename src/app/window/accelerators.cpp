// The accelerator table applied to every key of the main window.
#include "window/accelerators.h"

#include "commands/command_dispatch.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>

#include <vector>

namespace quilmor {

namespace {

// Turns key events of the main window into commands before the focused control sees them. The
// filter sits on the application object, looks each key up in a list built once from
// accelerator_table(), and passes a match to handle_command with code_key. Keys without a binding
// travel on unchanged.
struct KeyBinding {
    QKeyCombination key;
    int number;
};

const std::vector<KeyBinding>& key_bindings()
{
    static const std::vector<KeyBinding> bindings = [] {
        std::vector<KeyBinding> list;
        for (const Accelerator& a : accelerator_table()) {
            const QKeySequence sequence =
                QKeySequence::fromString(QString::fromLatin1(a.key), QKeySequence::PortableText);
            list.push_back({sequence[0], a.number});
        }
        return list;
    }();
    return bindings;
}

class AcceleratorFilter final : public QObject {
  public:
    AcceleratorFilter(QMainWindow* window) : QObject(window), window_(window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        // Qt also offers each key to the native window object, which is no QWidget; the cast drops
        // that delivery, so one press is not handled twice.
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != window_ || workspace.main_window != window_)
            return false;
        if (QApplication::activeModalWidget() != nullptr || workspace.accelerator_bypass != 0)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const int number = accelerator_command(*key);
        if (number == 0)
            return false;
        // Accepting a ShortcutOverride makes Qt deliver the key as a KeyPress instead of a
        // shortcut; the command runs only on that second event.
        key->accept();
        if (type == QEvent::KeyPress)
            handle_command(make_command_word(number, code_key));
        return true;
    }

  private:
    QMainWindow* window_;
};

} // namespace

int accelerator_command(const QKeyEvent& event)
{
    // Without the keypad flag, a key on the numeric pad equals its plain twin; Shift, Ctrl and Alt
    // must still match exactly.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const QKeyCombination pressed(modifiers, static_cast<Qt::Key>(event.key()));
    for (const KeyBinding& binding : key_bindings())
        if (binding.key == pressed)
            return binding.number;
    return 0;
}

void install_accelerators(QMainWindow* main_window)
{
    qApp->installEventFilter(new AcceleratorFilter(main_window));
}

} // namespace quilmor
