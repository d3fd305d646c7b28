// The accessor of the dialogs in use and the scripted implementation.
#include "dialogs/user_dialogs.h"

#include "dialogs/text_window.h"
#include "files/existing_name.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <string_view>

namespace quilmor {

namespace {

// Hands out the dialogs in use and lets a script stand in for the user. user_dialogs() gives the
// installed object, or the real dialogs when none is installed. A scripted question is recorded,
// then answered from the front of its own queue; with no answer left it is noted in unanswered,
// reported to on_unanswered and treated as a cancel or a no. confirm_replacing sits above both
// kinds of dialogs and settles which existing file a save may replace.
UserDialogs* installed_dialogs = nullptr;

// A typed name as the save dialog completes it: "." and `suffix` are added when its last
// component holds no "." and is not a folder.
std::string with_default_suffix(const std::string& name, const std::string& suffix)
{
    // Only the part after the last slash is examined: with "dat", "out.d/run" becomes
    // "out.d/run.dat", while "run.txt" and "out/" stay as they are.
    const std::size_t slash = name.rfind('/');
    const std::string_view file =
        std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
    if (suffix.empty() || file.empty() || file.find('.') != std::string_view::npos ||
        QFileInfo(QFile::decodeName(QByteArray::fromStdString(name))).isDir())
        return name;
    return name + '.' + suffix;
}

} // namespace

UserDialogs& user_dialogs()
{
    static QtUserDialogs real_dialogs;
    return installed_dialogs ? *installed_dialogs : real_dialogs;
}

void install_user_dialogs(UserDialogs* dialogs)
{
    // Only the pointer is kept: the object must live as long as it is installed, and null brings
    // the real dialogs back.
    installed_dialogs = dialogs;
}

void ScriptedUserDialogs::queue_prompt_accept()
{
    // The proposed text is not known until the question comes, so the entry only says to keep it.
    prompt_answers_.push_back({PromptAction::keep_proposed, {}});
}

void ScriptedUserDialogs::queue_prompt_accept(const QString& typed)
{
    prompt_answers_.push_back({PromptAction::type, typed});
}

void ScriptedUserDialogs::queue_prompt_cancel()
{
    prompt_answers_.push_back({PromptAction::cancel, {}});
}

void ScriptedUserDialogs::queue_save_name(const std::string& name)
{
    save_answers_.emplace_back(name);
}

void ScriptedUserDialogs::queue_save_cancel()
{
    // A queued cancel is an entry of its own, unlike an empty queue, which counts as unanswered.
    save_answers_.emplace_back(std::nullopt);
}

void ScriptedUserDialogs::queue_import_file_name(const std::string& name)
{
    import_file_answers_.emplace_back(name);
}

void ScriptedUserDialogs::queue_import_file_cancel()
{
    import_file_answers_.emplace_back(std::nullopt);
}

void ScriptedUserDialogs::queue_import_choices(const ImportChoices& choices)
{
    import_answers_.emplace_back(choices);
}

void ScriptedUserDialogs::queue_import_cancel()
{
    import_answers_.emplace_back(std::nullopt);
}

void ScriptedUserDialogs::queue_replace(bool yes)
{
    replace_answers_.push_back(yes);
}

void ScriptedUserDialogs::queue_model_choices(const ModelChoices& choices)
{
    model_answers_.push_back(choices);
}

std::optional<ModelChoices> ScriptedUserDialogs::ask_model_choices(QWidget*,
                                                                   const ModelQuestion& question)
{
    model_questions.push_back(question);
    // The model queue has no cancel entry: a null answer arises only here, and is noted as
    // unanswered.
    if (model_answers_.empty()) {
        not_answered(QStringLiteral("model dialog"));
        return std::nullopt;
    }
    ModelChoices answer = model_answers_.front();
    model_answers_.pop_front();
    return answer;
}

bool ScriptedUserDialogs::script_finished() const
{
    // Both ways a script can go wrong count: answers left over, and questions that found none.
    return prompt_answers_.empty() && save_answers_.empty() && import_file_answers_.empty() &&
           import_answers_.empty() && replace_answers_.empty() && model_answers_.empty() &&
           unanswered.empty();
}

void ScriptedUserDialogs::not_answered(const QString& what)
{
    // Recorded before the hook runs, so the hook already finds the entry in the list.
    unanswered.push_back(what);
    if (on_unanswered)
        on_unanswered(what);
}

void ScriptedUserDialogs::show_message(QWidget* owner, const QString& caption, const QString& text,
                                       MessageIcon icon, MessageKind kind, const std::string& file)
{
    // Only whether there was an owner is kept, as the widget may be gone when the messages are
    // read.
    messages.push_back({caption, text, icon, kind, owner != nullptr, file});
}

std::optional<QString> ScriptedUserDialogs::ask_prompt(QWidget*, const QString& caption,
                                                       const QString& proposed)
{
    prompts.push_back({caption, proposed});
    if (prompt_answers_.empty()) {
        unanswered.push_back(caption);
        if (on_unanswered)
            on_unanswered(caption);
        return std::nullopt;
    }
    // Copied, because pop_front destroys the queue's element.
    const PromptAnswer answer = prompt_answers_.front();
    prompt_answers_.pop_front();
    switch (answer.action) {
    case PromptAction::keep_proposed:
        return proposed;
    case PromptAction::type:
        return answer.typed;
    case PromptAction::cancel:
        break;
    }
    return std::nullopt;
}

void ScriptedUserDialogs::show_text_window(QWidget* owner, const std::string& file_name,
                                           bool series_text)
{
    text_windows.push_back({file_name, series_text});
    if (on_text_window)
        on_text_window(file_name, series_text);
    // Without this hook no window is built and the file is not read; the request is only recorded.
    if (!in_text_window)
        return;
    TextWindow window(owner, file_name, series_text);
    // show() rather than exec(), which would not return until the window closed and so would never
    // let the hook drive it.
    window.show();
    QCoreApplication::processEvents(); // what the window does on appearing, a load failure's
                                       // message
    in_text_window(window);
    // The hook may already have closed the window through one of its menu actions.
    if (window.isVisible())
        window.close();
}

std::optional<std::string> ScriptedUserDialogs::ask_save_file_name(QWidget*,
                                                                   const SaveRequest& request)
{
    save_requests.push_back(request);
    if (save_answers_.empty()) {
        const QString what = QStringLiteral("save dialog");
        unanswered.push_back(what);
        if (on_unanswered)
            on_unanswered(what);
        return std::nullopt;
    }
    std::optional<std::string> answer = save_answers_.front();
    save_answers_.pop_front();
    // Completed as the real dialog completes a bare name, so the caller gets the suffix either
    // way; a cancel stays null.
    if (answer)
        *answer = with_default_suffix(*answer, request.default_suffix.toStdString());
    return answer;
}

std::optional<std::string> ScriptedUserDialogs::ask_import_file_name(QWidget*)
{
    ++import_file_requests;
    if (import_file_answers_.empty()) {
        not_answered(QStringLiteral("import file dialog"));
        return std::nullopt;
    }
    std::optional<std::string> answer = import_file_answers_.front();
    import_file_answers_.pop_front();
    return answer;
}

std::optional<ImportChoices> ScriptedUserDialogs::ask_import_choices(QWidget*,
                                                                     const ImportQuestion& question)
{
    import_questions.push_back(question);
    if (import_answers_.empty()) {
        not_answered(QStringLiteral("import dialog"));
        return std::nullopt;
    }
    std::optional<ImportChoices> answer = import_answers_.front();
    import_answers_.pop_front();
    // The script must choose the header itself when the question calls it ambiguous. The answer
    // has left its queue by now, so the failure shows only in unanswered.
    if (answer && question.header_ambiguous && answer->header == HeaderRow::find) {
        not_answered(QStringLiteral("import dialog: the header"));
        return std::nullopt;
    }
    // A mark of 0 means the script left it open, which is accepted only where the question or the
    // thousands choice settles it.
    if (answer && answer->decimal_mark == 0) {
        // With thousands grouped, "1,234" tells its mark: the comma groups.
        if (question.grouping_ambiguous && !answer->thousands) {
            not_answered(QStringLiteral("import dialog: the grouping of ") +
                         question.ambiguous_cell);
            return std::nullopt;
        }
        // If the grouping is ambiguous, thousands is set here, since the test above returned
        // otherwise; the mark then needs no answer of its own.
        if (question.decimal_ambiguous && !question.grouping_ambiguous) {
            not_answered(QStringLiteral("import dialog: the decimal mark"));
            return std::nullopt;
        }
        // When both are ambiguous and thousands is set, the mark stays 0 in the answer.
        if (!question.decimal_ambiguous)
            answer->decimal_mark = question.detected_mark;
    }
    return answer;
}

bool ScriptedUserDialogs::ask_replace(QWidget*, const std::string& file_name)
{
    replace_questions.push_back(file_name);
    // Queued answers come first, then the standing replace_answer; with neither, the answer is no,
    // so nothing is replaced unasked.
    if (!replace_answers_.empty()) {
        const bool yes = replace_answers_.front();
        replace_answers_.pop_front();
        return yes;
    }
    if (replace_answer)
        return *replace_answer;
    not_answered(QStringLiteral("replace ") + QString::fromStdString(file_name));
    return false;
}

bool ScriptedUserDialogs::ask_replace_saved(QWidget* owner, const std::string& file_name)
{
    // Runs before the queue is looked at, so the hook can still queue the answer to this very
    // question.
    if (on_replace_question)
        on_replace_question(file_name);
    // The standing answer for saves gives way to a queued one but goes before replace_answer. It
    // bypasses ask_replace, so the question is recorded here.
    if (replace_answers_.empty() && saved_replace_answer) {
        replace_questions.push_back(file_name);
        return *saved_replace_answer;
    }
    return ask_replace(owner, file_name);
}

QString replace_question_caption()
{
    return QStringLiteral("Quilmor");
}

bool confirm_replacing(QWidget* owner, std::string& file_name, bool asked)
{
    const std::string existing = existing_file_name(file_name);
    // With `asked` set, the same name has already been confirmed in the save dialog; only a
    // different spelling is asked about. If "Serie.dat" was typed and "serie.dat" is found, the
    // question is put.
    if (existing.empty() || (asked && existing == file_name))
        return true;
    if (!user_dialogs().ask_replace_saved(owner, existing))
        return false;
    // The save then goes to the file the user agreed to replace, not to a second one beside it.
    // After a no, the caller's name is unchanged.
    file_name = existing;
    return true;
}

QString replace_question_text(const QString& file_name)
{
    // Looked up in QFileDialog's context, so a loaded Qt translation supplies the wording; without
    // one the English text is shown.
    return QCoreApplication::translate("QFileDialog",
                                       "%1 already exists.\nDo you want to replace it?")
        .arg(file_name);
}

} // namespace quilmor
