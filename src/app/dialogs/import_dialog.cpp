// The import dialog, built from the question: a summary of the file, two groups of choices and
// the two buttons of the program's dialogs.
#include "dialogs/import_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quilmor {

namespace {

QLabel* wrapped_label(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // names from the file are shown as they are
    label->setWordWrap(true);
    return label;
}

} // namespace

ImportDialog::ImportDialog(QWidget* owner, const ImportQuestion& question) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Importa"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrapped_label(QStringLiteral("File: ") + question.file_name, this));
    if (!question.series.isEmpty())
        layout->addWidget(wrapped_label(
            QStringLiteral("Serie: ") + question.series.join(QStringLiteral(", ")), this));
    if (!question.skipped.isEmpty())
        layout->addWidget(wrapped_label(QStringLiteral("Colonne non numeriche tralasciate: ") +
                                            question.skipped.join(QStringLiteral(", ")),
                                        this));

    auto* decimal = new QGroupBox(QStringLiteral("Separatore dei decimali"), this);
    auto* decimal_layout = new QVBoxLayout(decimal);
    point_ = new QRadioButton(QStringLiteral("&Punto (1.5)"), decimal);
    comma_ = new QRadioButton(QStringLiteral("&Virgola (1,5)"), decimal);
    auto* marks = new QButtonGroup(this);
    marks->addButton(point_);
    marks->addButton(comma_);
    if (question.grouping_ambiguous)
        decimal_layout->addWidget(wrapped_label(
            QStringLiteral("Dal file non si può stabilire se in %1 la virgola separa i decimali "
                           "o le migliaia: sceglierlo qui.")
                .arg(question.ambiguous_cell),
            decimal));
    else if (question.decimal_ambiguous)
        decimal_layout->addWidget(wrapped_label(
            QStringLiteral("Dal file non si può stabilire se la virgola separa i decimali: "
                           "sceglierlo qui."),
            decimal));
    else
        (question.detected_mark == ',' ? comma_ : point_)->setChecked(true);
    decimal_layout->addWidget(point_);
    decimal_layout->addWidget(comma_);
    if (question.grouping_seen || question.grouping_ambiguous) {
        thousands_ = new QCheckBox(
            QStringLiteral("&Migliaia separate dall'altro segno (1.234,5 o 1,234.5)"), decimal);
        decimal_layout->addWidget(thousands_);
    }
    layout->addWidget(decimal);

    auto* missing = new QGroupBox(question.missing > 0
                                      ? QStringLiteral("Valori mancanti: %1").arg(question.missing)
                                      : QStringLiteral("Valori mancanti"),
                                  this);
    auto* missing_layout = new QVBoxLayout(missing);
    leave_out_ = new QRadioButton(
        QStringLiteral("&Tralascia in ogni colonna le righe con un valore mancante"), missing);
    interpolate_ = new QRadioButton(QStringLiteral("&Interpola linearmente (all'inizio e alla "
                                                   "fine le righe sono tralasciate)"),
                                    missing);
    leave_out_->setChecked(true);
    missing_layout->addWidget(leave_out_);
    missing_layout->addWidget(interpolate_);
    layout->addWidget(missing);

    auto* buttons = new QHBoxLayout;
    accept_ = new QPushButton(QStringLiteral("&Accetta"), this);
    auto* cancel = new QPushButton(QStringLiteral("A&nnulla"), this);
    accept_->setDefault(true);
    // With the mark undecided the import cannot go on until one is chosen.
    accept_->setEnabled(!question.decimal_ambiguous);
    connect(marks, &QButtonGroup::buttonToggled, accept_, [this] { accept_->setEnabled(true); });
    connect(accept_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(accept_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

ImportChoices ImportDialog::choices() const
{
    ImportChoices choices;
    choices.decimal_mark = comma_->isChecked() ? ',' : '.';
    choices.thousands = thousands_ != nullptr && thousands_->isChecked();
    choices.missing =
        interpolate_->isChecked() ? MissingPolicy::interpolate : MissingPolicy::leave_out_rows;
    return choices;
}

} // namespace quilmor
