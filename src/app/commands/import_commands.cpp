// Importing delimited text through the import dialog and opening files from outside: the engine
// reads the file and makes the series, these handlers ask, write, and fill the selection list.
#include "commands/import_commands.h"

#include "dialogs/user_dialogs.h"
#include "files/c_format.h"
#include "files/csv_import.h"
#include "files/replace_file.h"
#include "files/series_file.h"
#include "view/browser.h"
#include "view/messages.h"
#include "workspace/workspace.h"

#include <QFile>
#include <QListWidget>
#include <QMainWindow>

#include <climits>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <sys/stat.h>

namespace quilmor {

namespace {

QString shown_name(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

bool exists(const std::string& name)
{
    struct stat info {};
    return ::lstat(name.c_str(), &info) == 0;
}

// The folder part of a path: before its last '/', "/" for a file at the root, empty for a bare
// name.
std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The canonical form of a folder, empty when it cannot be resolved.
std::string resolved(const std::string& folder)
{
    char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (real == nullptr)
        return {};
    std::string text(real);
    std::free(real);
    return text;
}

ImportQuestion question_for(const std::string& path, const CsvImport& probe)
{
    ImportQuestion question;
    question.file_name = shown_name(path);
    question.decimal_ambiguous = probe.status == ImportStatus::decimal_ambiguous;
    if (probe.status == ImportStatus::imported) {
        question.detected_mark = probe.decimal_mark;
        question.missing = probe.missing;
        for (const ImportedColumn& column : probe.columns)
            question.series << QString::fromStdString(column.file_name);
        for (const SkippedColumn& column : probe.skipped)
            question.skipped << QString::fromUtf8(column.name);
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

int import_and_write(const std::string& path, bool make_current)
{
    CsvImport probe = import_delimited_file(path, {});
    if (probe.status == ImportStatus::failed) {
        show_file_warning(probe.problem, MessageKind::file_not_read);
        return -1;
    }
    const std::optional<ImportChoices> choices =
        user_dialogs().ask_import_choices(workspace.main_window, question_for(path, probe));
    if (!choices)
        return -1;
    const ImportOptions options{choices->decimal_mark, choices->missing};
    // The probe is the import itself when the answers are those it was made with; otherwise its
    // memory is given back before the file is read again.
    CsvImport import;
    if (probe.status == ImportStatus::imported && probe.decimal_mark == options.decimal_mark &&
        options.missing == MissingPolicy::leave_out_rows) {
        import = std::move(probe);
    } else {
        probe = CsvImport{};
        import = import_delimited_file(path, options);
    }
    if (import.status != ImportStatus::imported) {
        show_file_warning(import.problem, MessageKind::file_not_read);
        return -1;
    }

    // Every file's contents are made before the first file is written, so that memory that runs
    // short leaves every file as it was.
    std::vector<std::string> texts;
    texts.reserve(import.columns.size());
    for (const ImportedColumn& column : import.columns)
        texts.push_back(
            series_file_text(column.values.data(), static_cast<int>(column.values.size())));
    std::vector<std::string> written;
    written.reserve(import.columns.size());
    for (std::size_t i = 0; i < import.columns.size(); ++i) {
        const ImportedColumn& column = import.columns[i];
        if (exists(column.file_name) &&
            !user_dialogs().ask_replace(workspace.main_window, column.file_name))
            continue;
        if (!texts[i].empty() && !replace_file(column.file_name, texts[i])) {
            show_cannot_save_message();
            break;
        }
        written.push_back(column.file_name);
    }
    // The imported values are given back before the first series is loaded from its file.
    texts = {};
    const std::string summary = import_summary(import, path, written);
    import = CsvImport{};
    refresh_file_list();
    int first = -1;
    for (const std::string& name : written) {
        const int row = add_series_to_selection(name);
        if (first < 0)
            first = row;
    }
    if (make_current)
        make_selection_current(first);
    show_plain_message(summary);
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
