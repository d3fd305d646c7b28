// The path label and the series label: one line of sunken text that can be blanked in silver.
#pragma once

#include <QLabel>

#include <string>

namespace quilmor {

class StatusLabel final : public QLabel {
    Q_OBJECT
  public:
    StatusLabel(const QString& text, QWidget* parent);

    // Paints the label silver; its text stays but is not shown until show_text gives it one.
    void blank();
    bool is_blank() const { return blank_; }

    // Shows `text` (bytes in the file system's encoding).
    void show_text(const std::string& text);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool blank_ = false;
};

} // namespace quilmor
