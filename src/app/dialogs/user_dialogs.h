// The one way the program asks or tells the user something: message boxes, the prompt, the text
// window and the save dialog, served either by the real Qt dialogs or by a script of answers.
#pragma once

#include "files/csv_import.h"
#include "timeseries/arima.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace quilmor {

class TextWindow;

enum class MessageIcon { none, information, exclamation, error };

// What a message tells about the command that shows it. A notice leaves the command's work done
// or carried on (a summary, a warning after which it went on, a refusal that changed nothing
// the user asked for); the other kinds say that the command could not do its work: an output
// file it could not write, an input file it could not read, memory it could not get. Batch mode
// ends a script on those.
enum class MessageKind { notice, file_not_written, file_not_read, out_of_memory };

// What the save dialog of the text window is given: the proposed name (bytes, as the file system
// spells it), one filter entry ("(*.dat)" with "*.dat") and the suffix added to a bare name.
struct SaveRequest {
    std::string proposed_name;
    QString filter_text;
    QString filter_pattern;
    QString default_suffix;
};

// What the import's own dialog is told about the file to import.
struct ImportQuestion {
    QString file_name;              // as the user named it
    bool decimal_ambiguous = false; // the file cannot tell: the user must choose
    char detected_mark = '.';       // otherwise the mark found, '.' or ','
    long missing = 0;               // missing values found in the numeric columns
    QStringList series;             // the series files it will write, when known
    QStringList skipped;            // the columns left out, when known
    // The mark is undecided because every comma number may group thousands: the cell that
    // shows it ("1,234"), and the choice between a decimal comma and a point with thousands.
    bool grouping_ambiguous = false;
    QString ambiguous_cell;
    // Numbers that may have grouped digits are in the file: the grouping is offered.
    bool grouping_seen = false;
    // Whether the first row names the columns: found (header) or to be chosen.
    bool header_ambiguous = false;
    bool header = false;
    // The folder the series files go to, and the first rows as they will be read: by column
    // the series file (kept) or the header's text (left out), then the cells.
    QString folder;
    QList<bool> kept;
    QStringList headings;
    QList<QStringList> first_rows;
    // The column whose dates become the series' calendar (empty: none) and their frequency as
    // the reports name it ("mensile").
    QString dates_column;
    QString dates_frequency;
};

// What the user chose in it.
struct ImportChoices {
    char decimal_mark = '.';
    MissingPolicy missing = MissingPolicy::leave_out_rows;
    bool thousands = false; // the other mark (or blanks, apostrophes) groups the thousands
    HeaderRow header = HeaderRow::find; // what the first row is, when the user said it
    bool dates = true; // a column of dates becomes the calendar of every series imported
};

// What the model dialog proposes: the period of a season (the radial chart's) and the number of
// values of the series.
struct ModelQuestion {
    int proposed_period = 12;
    std::size_t values = 0;
};

// What the user chose in it: the orders, the mean and the period, or the automatic choice of
// p, q, P and Q (d chosen too unless `automatic_d` is false, D and s as given), and the forecast
// horizon.
struct ModelChoices {
    ArimaOrder order;
    bool automatic = false;
    bool automatic_d = true;
    int horizon = 12;
};

class UserDialogs {
  public:
    virtual ~UserDialogs() = default;

    // A modal message with one OK button; `owner` may be null (a box without owner window).
    // `kind` is what it means, and `file` the file it is about when it names one (bytes: the
    // file that could not be written); the box itself shows only the caption, text and icon.
    virtual void show_message(QWidget* owner, const QString& caption, const QString& text,
                              MessageIcon icon, MessageKind kind, const std::string& file = {}) = 0;

    // The prompt: the question and the proposed answer. Answers the accepted text, or nothing
    // when the user cancelled.
    virtual std::optional<QString> ask_prompt(QWidget* owner, const QString& caption,
                                              const QString& proposed) = 0;

    // The text window on `file_name` (bytes, relative to the current folder), as an editable
    // series (`series_text`, with the value-index strip) or as a report; returns when closed.
    virtual void show_text_window(QWidget* owner, const std::string& file_name,
                                  bool series_text) = 0;

    // The save dialog: answers the chosen file name (bytes), or nothing when cancelled. The
    // overwrite question belongs to the dialog; a name it answers may be written at once.
    virtual std::optional<std::string> ask_save_file_name(QWidget* owner,
                                                          const SaveRequest& request) = 0;

    // The open dialog of the import: answers the delimited-text file chosen (bytes), or nothing
    // when cancelled.
    virtual std::optional<std::string> ask_import_file_name(QWidget* owner) = 0;

    // The import's own dialog: the decimal mark and what becomes of missing values; nothing
    // when cancelled.
    virtual std::optional<ImportChoices> ask_import_choices(QWidget* owner,
                                                            const ImportQuestion& question) = 0;

    // The question before an existing file is replaced, as the save dialog asks it; true for
    // yes.
    virtual bool ask_replace(QWidget* owner, const std::string& file_name) = 0;

    // The same question before a save replaces a file under a name the user chose
    // (confirm_replacing); the same as ask_replace unless the dialogs answer such saves apart.
    virtual bool ask_replace_saved(QWidget* owner, const std::string& file_name)
    {
        return ask_replace(owner, file_name);
    }

    // The model dialog of "Modello &ARIMA...": nothing when cancelled.
    virtual std::optional<ModelChoices> ask_model_choices(QWidget* owner,
                                                          const ModelQuestion& question) = 0;
};

// The text of the replace question for `file_name` (the save dialog's own, in the language of
// Qt's translation in use), and the caption of its box.
QString replace_question_text(const QString& file_name);
QString replace_question_caption();

// Before a file that the user named is written: when a file of that name exists, letter case
// aside (existing_file_name), the replace question about it; on yes `file_name` becomes that
// file's own spelling, so that it is replaced rather than joined by a second file a letter case
// apart. With `asked`, the save dialog has already asked about the name as it stands, and only a
// file whose name differs from it in letter case is asked about. False when the user said no.
bool confirm_replacing(QWidget* owner, std::string& file_name, bool asked = false);

// The implementation in use: the real dialogs unless another one was installed.
UserDialogs& user_dialogs();

// Makes `dialogs` the implementation in use (not owned); null puts the real dialogs back.
void install_user_dialogs(UserDialogs* dialogs);

// The real Qt dialogs.
class QtUserDialogs final : public UserDialogs {
  public:
    void show_message(QWidget* owner, const QString& caption, const QString& text, MessageIcon icon,
                      MessageKind kind, const std::string& file = {}) override;
    std::optional<QString> ask_prompt(QWidget* owner, const QString& caption,
                                      const QString& proposed) override;
    void show_text_window(QWidget* owner, const std::string& file_name, bool series_text) override;
    std::optional<std::string> ask_save_file_name(QWidget* owner,
                                                  const SaveRequest& request) override;
    std::optional<std::string> ask_import_file_name(QWidget* owner) override;
    std::optional<ImportChoices> ask_import_choices(QWidget* owner,
                                                    const ImportQuestion& question) override;
    bool ask_replace(QWidget* owner, const std::string& file_name) override;
    std::optional<ModelChoices> ask_model_choices(QWidget* owner,
                                                  const ModelQuestion& question) override;
};

// Answers from queues filled beforehand and a record of everything shown, for tests and for a
// batch run. A save answer is completed with the request's default suffix, as the real dialog
// completes a typed name. A prompt or save dialog met with an empty queue counts as cancelled
// and is listed in `unanswered` (and reported to `on_unanswered` when set), so a caller can
// treat it as an error; so does an import dialog or a replace question (answered no), unless
// `replace_answer` is set.
class ScriptedUserDialogs final : public UserDialogs {
  public:
    struct Message {
        QString caption;
        QString text;
        MessageIcon icon;
        MessageKind kind;
        bool owned;       // shown over an owner window
        std::string file; // the file it is about, when it names one
    };
    struct Prompt {
        QString caption;
        QString proposed;
    };
    struct ShownTextWindow {
        std::string file_name;
        bool series_text;
    };

    void queue_prompt_accept();                     // accept the proposed answer unchanged
    void queue_prompt_accept(const QString& typed); // replace it by `typed`, then accept
    void queue_prompt_cancel();
    void queue_save_name(const std::string& name);
    void queue_save_cancel();
    void queue_import_file_name(const std::string& name);
    void queue_import_file_cancel();
    // A decimal mark of 0 takes the one the dialog proposes; with none proposed (the file
    // cannot tell) the dialog goes unanswered.
    void queue_import_choices(const ImportChoices& choices);
    void queue_import_cancel();
    void queue_replace(bool yes);
    void queue_model_choices(const ModelChoices& choices);
    // The answer to every replace question while no queued one is left; none: unanswered.
    std::optional<bool> replace_answer;
    // The same for the questions of saves under a name the user chose (ask_replace_saved),
    // before replace_answer; none: as any other replace question.
    std::optional<bool> saved_replace_answer;

    // True when every queued answer was used and no question went unanswered.
    bool script_finished() const;

    std::vector<Message> messages;
    std::vector<Prompt> prompts;
    std::vector<ShownTextWindow> text_windows;
    std::vector<SaveRequest> save_requests;
    std::vector<ImportQuestion> import_questions;
    std::vector<std::string> replace_questions; // the file names asked about
    std::vector<ModelQuestion> model_questions;
    int import_file_requests = 0;
    // prompt captions, "save dialog", "import file dialog", "import dialog", "replace FILE",
    // "model dialog"
    std::vector<QString> unanswered;

    std::function<void(const QString& what)> on_unanswered;
    // Called with each replace question of a save (ask_replace_saved) as it is asked, before it
    // is answered.
    std::function<void(const std::string& file_name)> on_replace_question;
    // A text window is only recorded, unless one of these is set. `on_text_window` runs in place
    // of the window, e.g. to look at the file while it is "open". `in_text_window` has the real
    // window built on the file and shown (its own messages and save dialog then come from this
    // script), hands it over to type, save or look, and closes it if it is still open.
    std::function<void(const std::string& file_name, bool series_text)> on_text_window;
    std::function<void(TextWindow& window)> in_text_window;

    void show_message(QWidget* owner, const QString& caption, const QString& text, MessageIcon icon,
                      MessageKind kind, const std::string& file = {}) override;
    std::optional<QString> ask_prompt(QWidget* owner, const QString& caption,
                                      const QString& proposed) override;
    void show_text_window(QWidget* owner, const std::string& file_name, bool series_text) override;
    std::optional<std::string> ask_save_file_name(QWidget* owner,
                                                  const SaveRequest& request) override;
    std::optional<std::string> ask_import_file_name(QWidget* owner) override;
    std::optional<ImportChoices> ask_import_choices(QWidget* owner,
                                                    const ImportQuestion& question) override;
    bool ask_replace(QWidget* owner, const std::string& file_name) override;
    bool ask_replace_saved(QWidget* owner, const std::string& file_name) override;
    std::optional<ModelChoices> ask_model_choices(QWidget* owner,
                                                  const ModelQuestion& question) override;

  private:
    void not_answered(const QString& what);

    enum class PromptAction { keep_proposed, type, cancel };
    struct PromptAnswer {
        PromptAction action;
        QString typed;
    };
    std::deque<PromptAnswer> prompt_answers_;
    std::deque<std::optional<std::string>> save_answers_; // empty: cancel
    std::deque<std::optional<std::string>> import_file_answers_;
    std::deque<std::optional<ImportChoices>> import_answers_;
    std::deque<bool> replace_answers_;
    std::deque<ModelChoices> model_answers_;
};

} // namespace quilmor
