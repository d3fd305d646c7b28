// The text window: a whole text file in an editable field, saved under a name chosen in the save
// dialog; for a series file a strip above the text shows the number of the caret's line.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDialog>
#include <QString>
#include <QWidget>

#include <string>

class QAction;
class QPlainTextEdit;
class QTimer;

namespace quilmor {

// The strip one text line high above the edit field; a tick paints its text over the top 15
// pixel rows in silver, as the graph area's fill would.
class ValueIndexStrip final : public QWidget {
    Q_OBJECT
  public:
    explicit ValueIndexStrip(QWidget* parent);
    void set_text(const QString& text);
    QString text() const { return text_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
};

class TextWindow final : public QDialog {
    Q_OBJECT
  public:
    // Reads `file_name` (bytes, relative to the current folder) into the edit field at once; a
    // file that cannot be read leaves the field empty and is reported when the window shows.
    TextWindow(QWidget* owner, const std::string& file_name, bool series_text);

    QPlainTextEdit* edit_field() const { return edit_; }
    ValueIndexStrip* strip() const { return strip_; }
    QAction* save_action() const { return save_; }
    QAction* close_action() const { return close_; }
    bool value_index_timer_active() const;
    bool file_loaded() const { return loaded_; }

    // "&Salva": the save dialog proposes the file's own name; a failed write is reported. The
    // window closes afterwards whatever the outcome. Answers false when the write failed.
    bool save_text_as();

    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void show_value_index();

    std::string file_name_;
    bool series_text_;
    bool loaded_;
    bool load_failure_reported_ = false;
    ValueIndexStrip* strip_;
    QPlainTextEdit* edit_;
    QAction* save_;
    QAction* close_;
    QTimer* value_index_timer_;
};

// The edit field's text of a file's bytes: Windows-1252 characters, lines broken at CR LF (and
// at a bare LF or CR, so files from other systems show their lines).
QString text_of_file_bytes(QByteArrayView bytes);

// The bytes of an edit field's text: Windows-1252, every line break written as CR LF.
QByteArray file_bytes_of_text(const QString& raw_text);

// Puts the whole content of the regular file `file_name` into the edit field; false (and the
// field untouched) when the file cannot be opened or read.
bool load_text_file(QPlainTextEdit* edit, const std::string& file_name);

// Replaces `file_name` by the edit field's whole text (an empty text gives an empty file); false
// when the write failed, the old file then being unchanged.
bool save_text_file(const QPlainTextEdit* edit, const std::string& file_name);

} // namespace quilmor
