// The model dialog of "Modello &ARIMA...": the orders p, d, q, the seasonal P, D, Q and period,
// the mean, the forecast horizon and the automatic choice of the order.
#pragma once

#include "dialogs/user_dialogs.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace quilmor {

class ModelDialog final : public QDialog {
    Q_OBJECT
  public:
    ModelDialog(QWidget* owner, const ModelQuestion& question);

    // The choices as the controls stand.
    ModelChoices choices() const;

    QSpinBox* order_box(int k) const { return orders_[k]; } // p d q P D Q s
    QSpinBox* horizon_box() const { return horizon_; }
    QCheckBox* mean_box() const { return mean_; }
    QCheckBox* automatic_box() const { return automatic_; }
    QPushButton* accept_button() const { return accept_; }

  private:
    void update_controls();

    QSpinBox* orders_[7];
    QSpinBox* horizon_;
    QCheckBox* mean_;
    QCheckBox* automatic_;
    QPushButton* accept_;
    bool mean_chosen_ = false; // the user set the mean himself
};

} // namespace quilmor
