// The model dialog: a grid of the seven orders, the mean, the horizon and the automatic choice,
// with the two buttons of the program's dialogs.
#include "dialogs/model_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quilmor {

// The seven spin boxes share one array, in the order p, d, q, P, D, Q, s; the numeric indices
// here, in update_controls() and in choices() all rely on it. A proposed period of 1 or less
// becomes 0, meaning no season.
ModelDialog::ModelDialog(QWidget* owner, const ModelQuestion& question) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Modello ARIMA"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const char* const labels[] = {"&p", "&d", "&q", "&P", "&D", "&Q", "&s"};
    const int most[] = {10, 2, 10, 4, 1, 4, 1000};
    const int period = question.proposed_period > 1 ? question.proposed_period : 0;
    for (int k = 0; k < 7; ++k) {
        orders_[k] = new QSpinBox(this);
        orders_[k]->setRange(0, most[k]);
        auto* label = new QLabel(QString::fromLatin1(labels[k]), this);
        label->setBuddy(orders_[k]);
        // Non-seasonal orders fill row 0 and seasonal ones row 1, each label followed by its box.
        // For s, k = 6 gives 6 % 3 = 0, so the extra 6 moves it to columns 6 and 7, after Q in 4
        // and 5.
        grid->addWidget(label, k < 3 ? 0 : 1, 2 * (k % 3) + (k == 6 ? 6 : 0));
        grid->addWidget(orders_[k], k < 3 ? 0 : 1, 2 * (k % 3) + 1 + (k == 6 ? 6 : 0));
    }
    orders_[6]->setValue(period);
    layout->addWidget(new QLabel(QStringLiteral("Ordini non stagionali (p, d, q) e stagionali "
                                                "(P, D, Q) con periodo s"),
                                 this));
    layout->addLayout(grid);
    mean_ = new QCheckBox(QStringLiteral("&Media (solo senza differenze)"), this);
    mean_->setChecked(true);
    layout->addWidget(mean_);
    automatic_ = new QCheckBox(QStringLiteral("Scelta &automatica di p, q, P, Q (e di d)"), this);
    layout->addWidget(automatic_);
    auto* horizon_row = new QHBoxLayout;
    horizon_ = new QSpinBox(this);
    horizon_->setRange(1, 10000);
    // Two whole seasons are proposed, 24 steps for a period of 12, or 12 steps without a season.
    horizon_->setValue(period > 1 ? 2 * period : 12);
    auto* horizon_label = new QLabel(QStringLiteral("&Orizzonte di previsione"), this);
    horizon_label->setBuddy(horizon_);
    horizon_row->addWidget(horizon_label);
    horizon_row->addWidget(horizon_);
    horizon_row->addStretch();
    layout->addLayout(horizon_row);

    auto* buttons = new QHBoxLayout;
    accept_ = new QPushButton(QStringLiteral("A&ccetta"), this);
    auto* cancel = new QPushButton(QStringLiteral("A&nnulla"), this);
    accept_->setDefault(true);
    connect(accept_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(accept_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Only d, D, s and the automatic box decide what is enabled; p, q, P and Q need no connection.
    for (int k : {1, 4})
        connect(orders_[k], &QSpinBox::valueChanged, this, [this] { update_controls(); });
    connect(orders_[6], &QSpinBox::valueChanged, this, [this] { update_controls(); });
    connect(automatic_, &QCheckBox::toggled, this, [this] { update_controls(); });
    // clicked comes from the user alone, while toggled would also fire when update_controls() sets
    // the tick and would wrongly record a choice.
    connect(mean_, &QCheckBox::clicked, this, [this] { mean_chosen_ = true; });
    update_controls();
}

// Can be run at any time, since it derives every state afresh from the boxes. Disabled boxes keep
// their values, so choices() has to apply the same conditions again.
void ModelDialog::update_controls()
{
    const bool seasonal = orders_[6]->value() > 1;
    const bool automatic = automatic_->isChecked();
    for (int k : {3, 4, 5})
        orders_[k]->setEnabled(seasonal);
    // This must follow the loop above, whose result it overrides for P and Q. D is absent here, so
    // with a season it stays open to the user even in the automatic choice.
    for (int k : {0, 2, 3, 5})
        orders_[k]->setEnabled(!automatic && (k < 3 || seasonal));
    orders_[1]->setEnabled(!automatic);
    // The mean belongs to a model without differences.
    const bool differenced =
        orders_[1]->value() + (seasonal ? orders_[4]->value() : 0) > 0 || automatic;
    mean_->setEnabled(!differenced);
    // The tick follows the differences until the user clicks it; from then on it stays as chosen,
    // even while disabled.
    if (!mean_chosen_)
        mean_->setChecked(!differenced);
}

ModelChoices ModelDialog::choices() const
{
    ModelChoices c;
    const bool seasonal = orders_[6]->value() > 1;
    c.order.p = orders_[0]->value();
    c.order.d = orders_[1]->value();
    c.order.q = orders_[2]->value();
    c.order.period = seasonal ? orders_[6]->value() : 0;
    // Without a season the seasonal fields keep their initial values, whatever is left in the
    // disabled boxes. A period of 1 counts as none and is passed as 0.
    if (seasonal) {
        c.order.seasonal_p = orders_[3]->value();
        c.order.seasonal_d = orders_[4]->value();
        c.order.seasonal_q = orders_[5]->value();
    }
    c.automatic = automatic_->isChecked();
    // The box may still be ticked while disabled, so the tick counts only without the automatic
    // choice and with d + D = 0.
    c.order.mean = !c.automatic && mean_->isChecked() && c.order.d + c.order.seasonal_d == 0;
    c.horizon = horizon_->value();
    return c;
}

} // namespace quilmor
