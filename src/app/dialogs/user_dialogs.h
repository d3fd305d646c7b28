// The one way the program asks or tells the user something: message boxes, the prompt, the text
// window and the save dialog, served either by the real Qt dialogs or by a script of answers.
#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace quilmor {

class TextWindow;

enum class MessageIcon { None, Information, Exclamation, Error };

// What the save dialog of the text window is given: the proposed name (bytes, as the file system
// spells it), one filter entry ("(*.dat)" with "*.dat") and the suffix added to a bare name.
struct SaveRequest {
    std::string proposed_name;
    QString filter_text;
    QString filter_pattern;
    QString default_suffix;
};

class UserDialogs {
  public:
    virtual ~UserDialogs() = default;

    // A modal message with one OK button; `owner` may be null (a box without owner window).
    virtual void show_message(QWidget* owner, const QString& caption, const QString& text,
                              MessageIcon icon) = 0;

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
};

// The implementation in use: the real dialogs unless another one was installed.
UserDialogs& user_dialogs();

// Makes `dialogs` the implementation in use (not owned); null puts the real dialogs back.
void install_user_dialogs(UserDialogs* dialogs);

// The real Qt dialogs.
class QtUserDialogs final : public UserDialogs {
  public:
    void show_message(QWidget* owner, const QString& caption, const QString& text,
                      MessageIcon icon) override;
    std::optional<QString> ask_prompt(QWidget* owner, const QString& caption,
                                      const QString& proposed) override;
    void show_text_window(QWidget* owner, const std::string& file_name, bool series_text) override;
    std::optional<std::string> ask_save_file_name(QWidget* owner,
                                                  const SaveRequest& request) override;
};

// Answers from queues filled beforehand and a record of everything shown, for tests and for a
// batch run. A save answer is completed with the request's default suffix, as the real dialog
// completes a typed name. A prompt or save dialog met with an empty queue counts as cancelled
// and is listed in `unanswered` (and reported to `on_unanswered` when set), so a caller can
// treat it as an error.
class ScriptedUserDialogs final : public UserDialogs {
  public:
    struct Message {
        QString caption;
        QString text;
        MessageIcon icon;
        bool owned; // shown over an owner window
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

    // True when every queued answer was used and no question went unanswered.
    bool script_finished() const;

    std::vector<Message> messages;
    std::vector<Prompt> prompts;
    std::vector<ShownTextWindow> text_windows;
    std::vector<SaveRequest> save_requests;
    std::vector<QString> unanswered; // prompt captions, or "save dialog"

    std::function<void(const QString& what)> on_unanswered;
    // A text window is only recorded, unless one of these is set. `on_text_window` runs in place
    // of the window, e.g. to look at the file while it is "open". `in_text_window` has the real
    // window built on the file and shown (its own messages and save dialog then come from this
    // script), hands it over to type, save or look, and closes it if it is still open.
    std::function<void(const std::string& file_name, bool series_text)> on_text_window;
    std::function<void(TextWindow& window)> in_text_window;

    void show_message(QWidget* owner, const QString& caption, const QString& text,
                      MessageIcon icon) override;
    std::optional<QString> ask_prompt(QWidget* owner, const QString& caption,
                                      const QString& proposed) override;
    void show_text_window(QWidget* owner, const std::string& file_name, bool series_text) override;
    std::optional<std::string> ask_save_file_name(QWidget* owner,
                                                  const SaveRequest& request) override;

  private:
    enum class PromptAction { KeepProposed, Type, Cancel };
    struct PromptAnswer {
        PromptAction action;
        QString typed;
    };
    std::deque<PromptAnswer> prompt_answers_;
    std::deque<std::optional<std::string>> save_answers_; // empty: cancel
};

} // namespace quilmor
