// The prompt: a small modal dialog with a question, an edit field holding the proposed answer,
// and its two buttons; Enter accepts, Escape and the close box cancel.
#pragma once

#include <QDialog>
#include <QString>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quilmor {

// Longest answer the prompt hands back; a longer one is cut to its first characters.
inline constexpr int prompt_answer_limit = 79;

class PromptDialog final : public QDialog {
    Q_OBJECT
  public:
    PromptDialog(QWidget* owner, const QString& caption, const QString& proposed);

    // After exec(): the edit field's text cut to prompt_answer_limit when "&Accetta" or Enter
    // closed the dialog (exec() answers Accepted), empty when "A&nnulla", Escape or the close
    // box did.
    QString answer() const { return answer_; }

    QLineEdit* edit_field() const { return edit_; }
    QPushButton* accept_button() const { return accept_; }
    QPushButton* cancel_button() const { return cancel_; }

    // Escape, the close box and "A&nnulla": the answer is empty.
    void reject() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* question_;
    QLineEdit* edit_;
    QPushButton* cancel_;
    QPushButton* accept_;
    QString answer_;
};

// Asks `caption` with `proposed` as the proposed answer, through the dialogs in use, over
// `owner` (null: the main window), and answers what the user gave: at most prompt_answer_limit
// characters and prompt_value_limit bytes, cut at a whole character, empty when the user
// cancelled. Both texts are bytes in the file system's encoding, as file names are.
std::string ask_value(const std::string& caption, const std::string& proposed,
                      QWidget* owner = nullptr);

// The prompt texts are bytes in the Workspace, in the file system's encoding as file names are:
// shown as decode_file_name shows a name, a typed answer written in UTF-8.
QString prompt_text(const std::string& bytes);
std::string prompt_bytes(const QString& text);

} // namespace quilmor
