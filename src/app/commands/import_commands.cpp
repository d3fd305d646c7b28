// Importing delimited text through the import dialog and opening files from outside: the engine
// reads the file and makes the series, these handlers ask, write, and fill the selection list.
#include "commands/import_commands.h"

#include "calendar/calendar.h"
#include "dialogs/user_dialogs.h"
#include "files/c_format.h"
#include "files/csv_import.h"
#include "files/replace_file.h"
#include "files/series_file.h"
#include "threads/run_parts.h"
#include "view/browser.h"
#include "view/load_series.h"
#include "view/messages.h"
#include "view/progress.h"
#include "workspace/workspace.h"

#include <QFile>
#include <QListWidget>
#include <QMainWindow>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>

namespace quilmor {

namespace {

// File names travel as raw bytes; Qt's own file name decoding turns them into text, so the dialog
// shows them as other Qt file lists would.
QString shown_name(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

// lstat does not follow links, so a symbolic link whose target is gone still counts as an existing
// entry. A name that cannot be examined counts as absent.
bool exists(const std::string& name)
{
    struct stat info {};
    return ::lstat(name.c_str(), &info) == 0;
}

// The folder part of a path: before its last '/', "/" for a file at the root, empty for a bare
// name.
std::string folder_of(const std::string& path)
{
    // "data/a.csv" gives "data", "/a.csv" gives "/", and "a.csv" gives the empty string, which
    // resolved() takes as the current folder.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The canonical form of a folder, empty when it cannot be resolved.
std::string resolved(const std::string& folder)
{
    // With a null buffer realpath allocates the result itself, so the text is copied and the
    // buffer freed here.
    char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (real == nullptr)
        return {};
    std::string text(real);
    std::free(real);
    return text;
}

// The dates of an import: its column of dates when every cell reads as one, else a first
// column of decimal years or years (R's time()), which then is taken out of the series; with
// the column's name. Nothing when not wanted or there is none.
std::optional<Calendar> import_dates(CsvImport& import, bool wanted, std::string& column)
{
    if (!wanted)
        return std::nullopt;
    if (!import.text_cells.empty()) {
        std::optional<Calendar> calendar = calendar_from_cells(import.text_cells);
        for (const SkippedColumn& skipped : import.skipped)
            if (skipped.position == import.text_column)
                column = skipped.name;
        return calendar;
    }
    if (import.text_column != 0 || import.columns.size() < 2 ||
        import.columns.front().position != 1)
        return std::nullopt;
    std::optional<Calendar> calendar = calendar_from_decimal_years(import.columns.front().values);
    if (calendar) {
        const ImportedColumn& first = import.columns.front();
        column = first.name.empty() ? c_format("colonna %d", first.position) : first.name;
        import.columns.erase(import.columns.begin());
    }
    return calendar;
}

ImportQuestion question_for(const std::string& path, const CsvImport& probe)
{
    ImportQuestion question;
    question.file_name = shown_name(path);
    question.decimal_ambiguous = probe.status == ImportStatus::decimal_ambiguous;
    question.grouping_ambiguous = probe.grouping_ambiguous;
    question.ambiguous_cell = QString::fromUtf8(probe.ambiguous_cell);
    question.grouping_seen = probe.grouping_seen;
    question.header_ambiguous = probe.header_ambiguous;
    question.header = probe.header;
    question.folder = shown_name(resolved({}));
    for (std::size_t c = 0; c < probe.preview.headings.size(); ++c) {
        question.kept << probe.preview.kept[c];
        question.headings << QString::fromUtf8(probe.preview.headings[c]);
    }
    for (const std::vector<std::string>& row : probe.preview.rows) {
        QStringList cells;
        for (const std::string& cell : row)
            cells << QString::fromUtf8(cell);
        question.first_rows << cells;
    }
    if (probe.status == ImportStatus::header_ambiguous)
        question.detected_mark = probe.decimal_mark;
    if (probe.status == ImportStatus::imported) {
        question.detected_mark = probe.decimal_mark;
        question.missing = probe.missing;
        for (const ImportedColumn& column : probe.columns)
            question.series << QString::fromStdString(column.file_name);
        for (const SkippedColumn& column : probe.skipped)
            question.skipped << QString::fromUtf8(column.name);
        // The dates as the probe's rows have them: the frequency the calendar will take, and a
        // first column of years that becomes them is no series.
        std::optional<Calendar> dates;
        if (!probe.text_cells.empty()) {
            dates = calendar_from_cells(probe.text_cells);
            for (const SkippedColumn& column : probe.skipped)
                if (column.position == probe.text_column)
                    question.dates_column = QString::fromUtf8(column.name);
        } else if (probe.text_column == 0 && probe.columns.size() >= 2 &&
                   probe.columns.front().position == 1) {
            dates = calendar_from_decimal_years(probe.columns.front().values);
            if (dates) {
                const ImportedColumn& first = probe.columns.front();
                question.dates_column =
                    QString::fromUtf8(first.name.empty() ? "colonna 1" : first.name);
                question.series.removeFirst();
            }
        }
        if (dates)
            question.dates_frequency = QString::fromUtf8(frequency_name(dates->frequency));
        else
            question.dates_column.clear();
    }
    return question;
}

} // namespace

void import_command()
{
    if (const std::optional<std::string> path =
            user_dialogs().ask_import_file_name(workspace.main_window))
        import_file(*path);
}

namespace {

// Ends the progress indicator however the writing ends, an exception too.
struct ProgressEnd {
    ProgressEnd() = default;
    ProgressEnd(const ProgressEnd&) = delete;
    ProgressEnd& operator=(const ProgressEnd&) = delete;
    ~ProgressEnd() { step_progress(-1); }
};

// The calendar written beside every series file of the import, all together; without one,
// calendars left beside those names by earlier series are removed. Answers the closing
// message's line on it, empty without one; nothing when the calendars could not be written.
std::optional<std::string> write_import_calendars(const std::optional<Calendar>& calendar,
                                                  const std::string& column, std::int64_t count,
                                                  const std::vector<std::string>& names)
{
    if (!calendar) {
        for (const std::string& name : names)
            std::remove(calendar_path(name).c_str());
        return std::string();
    }
    const std::string text = calendar_file_text(*calendar, count);
    std::vector<FileContents> files;
    for (const std::string& name : names)
        files.push_back({calendar_path(name), text});
    if (replace_files(files) >= 0)
        return std::nullopt;
    return c_format("\nLe date della colonna %s sono il calendario delle serie: %s, da %s a %s.",
                    column.c_str(), frequency_name(calendar->frequency),
                    period_label(*calendar, 0).c_str(), period_label(*calendar, count - 1).c_str());
}

// The current series set aside, the Workspace's series left free for another; put back when
// this ends unless given up. The revisions the Workspace's series goes through meanwhile are
// seen by no view (nothing is drawn while it is aside), so none is taken for the values that
// come back.
class SeriesKeptAside {
  public:
    SeriesKeptAside() : kept_(std::move(workspace.series)) {}
    SeriesKeptAside(const SeriesKeptAside&) = delete;
    SeriesKeptAside& operator=(const SeriesKeptAside&) = delete;
    ~SeriesKeptAside()
    {
        if (!given_up_)
            workspace.series = std::move(kept_);
    }
    // The series set aside is let go, its memory with it.
    void give_up()
    {
        given_up_ = true;
        kept_ = CurrentSeries{};
    }

  private:
    CurrentSeries kept_;
    bool given_up_ = false;
};

int import_and_write(const std::string& path, bool make_current)
{
    // The probe interpolates, which leaves out the fewest rows: a file none of whose rows is
    // complete before interpolation is still asked about, and fails only once the user has
    // chosen to leave such rows out.
    ImportOptions probe_options{0, MissingPolicy::interpolate};
    probe_options.keep_text_column = true;
    CsvImport probe = import_delimited_file(path, probe_options);
    if (probe.status == ImportStatus::failed) {
        show_file_warning(probe.problem, MessageKind::file_not_read);
        return -1;
    }
    const std::optional<ImportChoices> choices =
        user_dialogs().ask_import_choices(workspace.main_window, question_for(path, probe));
    if (!choices)
        return -1;
    ImportOptions options{choices->decimal_mark, choices->missing, choices->thousands,
                          choices->header};
    options.keep_text_column = true;
    const bool same_header =
        options.header == HeaderRow::find || (options.header == HeaderRow::names) == probe.header;
    // The probe is the import itself when the answers are those it was made with (the policy
    // for missing values too, unless nothing is missing, when both policies keep every row as
    // it is); otherwise its memory is given back before the file is read again.
    CsvImport import;
    if (probe.status == ImportStatus::imported && probe.decimal_mark == options.decimal_mark &&
        !options.thousands && same_header &&
        (options.missing == MissingPolicy::interpolate || probe.missing == 0)) {
        import = std::move(probe);
        import.policy = options.missing;
    } else {
        probe = CsvImport{};
        import = import_delimited_file(path, options);
    }
    if (import.status != ImportStatus::imported) {
        show_file_warning(import.problem, MessageKind::file_not_read);
        return -1;
    }

    // The dates, taken before the series are named and asked about: a first column of years
    // becomes them rather than a series.
    std::string dates_column;
    const std::optional<Calendar> calendar = import_dates(import, choices->dates, dates_column);

    // Every existing name is asked about before anything is written: a no keeps every old file,
    // since a set of series that no longer line up row by row is worse than none.
    for (const ImportedColumn& column : import.columns)
        if (exists(column.file_name) &&
            !user_dialogs().ask_replace(workspace.main_window, column.file_name)) {
            show_plain_message(import_summary(import, path, {}));
            return -1;
        }
    // The files are written together, each one's text made while it is written: a failure,
    // memory that runs short among them, leaves every old file as it was.
    std::vector<SeriesToWrite> series;
    series.reserve(import.columns.size());
    std::vector<std::string> written;
    written.reserve(import.columns.size());
    for (const ImportedColumn& column : import.columns) {
        series.push_back({column.file_name, column.values});
        written.push_back(column.file_name);
    }
    const auto length = static_cast<std::int64_t>(import.columns.front().values.size());
    const std::string summary = import_summary(import, path, written);

    // The first series is made current from the values being written, which its file holds
    // exactly, rather than read back, and analysed on a thread of its own while the files are
    // written (the progress indicator follows the writing). The series current until then is
    // kept aside and comes back unless the files are all written.
    std::optional<SeriesKeptAside> kept;
    bool analysed = false;
    if (make_current)
        kept.emplace();
    int failed = -1;
    run_parts(make_current ? 2 : 1, [&](std::size_t part) {
        if (part == 1) {
            try {
                analysed = workspace.series.replace(std::move(import.columns.front().values));
                if (analysed)
                    workspace.series.analyse(nullptr);
            } catch (const std::bad_alloc&) {
                // Left to the load, which reads the file and says what it cannot hold.
                analysed = false;
            }
            return;
        }
        // A long import shows how far the writing has come, a file at a time.
        const std::size_t values = series.size() * series.front().values.size();
        if (series.size() >= 64 || values >= (std::size_t{1} << 22))
            start_progress(static_cast<int>(std::min<std::size_t>(series.size(), INT_MAX)));
        const ProgressEnd progress_end;
        failed = write_series_files(series, SeriesNumberForm::exact, [](std::size_t i) {
            if (i < INT_MAX)
                step_progress(0);
        });
    });
    if (failed >= 0) {
        show_cannot_save_message();
        return -1;
    }
    const std::optional<std::string> dates =
        write_import_calendars(calendar, dates_column, length, written);
    if (!dates) {
        show_cannot_save_message();
        return -1;
    }
    if (kept)
        kept->give_up();
    // The values are given back before the first series is shown; those of a first series that
    // could not be made current are handed to the load.
    series = {};
    std::vector<double> first_values;
    if (make_current && !analysed)
        first_values = std::move(import.columns.front().values);
    import = CsvImport{};
    refresh_file_list();
    int first = -1;
    for (const std::string& name : written) {
        const int row = add_series_to_selection(name);
        if (first < 0)
            first = row;
    }
    if (make_current) {
        // Given up however the selection ends, so that no later load takes them.
        struct HandedSeriesEnd {
            HandedSeriesEnd() = default;
            HandedSeriesEnd(const HandedSeriesEnd&) = delete;
            HandedSeriesEnd& operator=(const HandedSeriesEnd&) = delete;
            ~HandedSeriesEnd() { forget_handed_series(); }
        };
        const HandedSeriesEnd handed_end;
        if (analysed)
            hand_current_series_to_next_load(written.front());
        else if (!first_values.empty())
            hand_series_to_next_load(written.front(), std::move(first_values));
        make_selection_current(first);
    }
    show_plain_message(summary + *dates);
    return first;
}

} // namespace

int import_file(const std::string& path, bool make_current)
{
    // The series join the selection list, which folder mode hides and empties on its way back.
    if (workspace.folder_mode != 0)
        switch_to_file_mode();
    // Everything the import holds is had before the first file is written: memory that runs
    // short, on this thread or on one that reads the file, ends the import with the program's
    // message and no file changed. A length beyond what a container may hold is a size taken
    // from the file: the same case.
    try {
        return import_and_write(path, make_current);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    show_out_of_memory_message();
    return -1;
}

void open_files(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    if (workspace.folder_mode != 0)
        switch_to_file_mode();
    const std::string folder = resolved(folder_of(paths.front()));
    if (!folder.empty() && folder != resolved({})) {
        clear_list(workspace.selection_list);
        workspace.series.clear();
        enter_folder(folder);
    }
    const std::string here = resolved({});
    int first = -1;
    for (const std::string& path : paths) {
        int row = -1;
        if (is_delimited_text_name(path)) {
            row = import_file(path, false);
        } else if (ends_with_no_case(path, ".dat")) {
            if (resolved(folder_of(path)) != here) {
                show_file_warning(
                    c_format("Il file %s non è nella cartella corrente", path.c_str()),
                    MessageKind::file_not_read);
                continue;
            }
            const std::size_t slash = path.rfind('/');
            const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
            struct stat info {};
            if (::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
                show_file_warning(c_format(cannot_open_warning, path.c_str()),
                                  MessageKind::file_not_read);
                continue;
            }
            row = add_series_to_selection(name);
        }
        if (first < 0)
            first = row;
    }
    make_selection_current(first);
}

} // namespace quilmor
