// The import's own dialog: what the file holds, the decimal mark (to be chosen when the file
// cannot tell) and what becomes of missing values.
#pragma once

#include "dialogs/user_dialogs.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace quilmor {

class ImportDialog final : public QDialog {
    Q_OBJECT
  public:
    ImportDialog(QWidget* owner, const ImportQuestion& question);

    // The choices as the buttons stand.
    ImportChoices choices() const;

    QRadioButton* point_button() const { return point_; }
    QRadioButton* comma_button() const { return comma_; }
    QRadioButton* leave_out_button() const { return leave_out_; }
    QRadioButton* interpolate_button() const { return interpolate_; }
    // Null unless the file holds numbers that may have grouped digits.
    QCheckBox* thousands_box() const { return thousands_; }
    QCheckBox* dates_box() const { return dates_; }
    QRadioButton* names_button() const { return names_; }
    QRadioButton* data_button() const { return data_; }
    // The first rows as they will be read; null when the file's mark is still to be chosen.
    QTableWidget* preview_table() const { return preview_; }
    QPushButton* accept_button() const { return accept_; }

  private:
    QRadioButton* point_;
    QRadioButton* comma_;
    QRadioButton* leave_out_;
    QRadioButton* interpolate_;
    QCheckBox* thousands_ = nullptr;
    QCheckBox* dates_ = nullptr;
    QRadioButton* names_;
    QRadioButton* data_;
    QTableWidget* preview_ = nullptr;
    bool header_found_ = false;
    bool header_ambiguous_ = false;
    QPushButton* accept_;
};

} // namespace quilmor
