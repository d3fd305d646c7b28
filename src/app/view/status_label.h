// The path label and the series label: one line of sunken text that can be blanked in silver.
#pragma once

#include <QLabel>

#include <string>

namespace quilmor {

class StatusLabel final : public QLabel {
    Q_OBJECT
  public:
    StatusLabel(const QString& text, QWidget* parent);

    // Paints the label silver: its text stays, and shows again when the label is next painted
    // (uncovered, resized) or given a text.
    void blank();
    // Whether the label shows (or is about to show) silver.
    bool is_blank() const { return blank_ != Blank::none; }

    // Shows `text` (bytes in the file system's encoding, a file name's as they are; shown as
    // decode_file_name shows a name).
    void show_text(const std::string& text);
    // The text last given, as bytes.
    const std::string& bytes() const { return bytes_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    enum class Blank { none, asked, shown };
    Blank blank_ = Blank::none;
    std::string bytes_;
};

} // namespace quilmor
