// The import dialog, built from the question: a summary of the file, two groups of choices and
// the two buttons of the program's dialogs.
#include "dialogs/import_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quilmor {

namespace {

// The names of a list, the first ones only when there are many (a file of thousands of columns
// would make a label taller than the screen).
QString names_of(const QStringList& names)
{
    // Up to 20 names are joined whole. With 21, the first 20 are followed by ", ... (21 in
    // tutto)", so the reader still learns the full count.
    constexpr qsizetype shown = 20;
    if (names.size() <= shown)
        return names.join(QStringLiteral(", "));
    return names.mid(0, shown).join(QStringLiteral(", ")) +
           QStringLiteral(", ... (%1 in tutto)").arg(names.size());
}

QLabel* wrapped_label(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // names from the file are shown as they are
    label->setWordWrap(true);
    return label;
}

} // namespace

// Builds the dialog from top to bottom out of the question. The parts that depend on the file
// (thousands box, preview, dates box) are created only when the question calls for them and
// otherwise stay null, which choices() and the callers of the accessors must allow for. A choice
// the file cannot settle starts with neither radio button checked, and that is what keeps the
// accept button disabled.
ImportDialog::ImportDialog(QWidget* owner, const ImportQuestion& question) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Importa"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wrapped_label(QStringLiteral("File: ") + question.file_name, this));
    if (!question.folder.isEmpty())
        layout->addWidget(
            wrapped_label(QStringLiteral("Cartella delle serie: ") + question.folder, this));
    if (!question.series.isEmpty())
        layout->addWidget(
            wrapped_label(QStringLiteral("Serie: ") + names_of(question.series), this));
    if (!question.skipped.isEmpty())
        layout->addWidget(wrapped_label(QStringLiteral("Colonne non numeriche tralasciate: ") +
                                            names_of(question.skipped),
                                        this));

    auto* decimal = new QGroupBox(QStringLiteral("Separatore dei decimali"), this);
    auto* decimal_layout = new QVBoxLayout(decimal);
    point_ = new QRadioButton(QStringLiteral("&Punto (1.5)"), decimal);
    comma_ = new QRadioButton(QStringLiteral("&Virgola (1,5)"), decimal);
    // The group lets the code below ask for the checked button, null while the mark is undecided,
    // and reports each change. It belongs to the dialog, so it lives as long as the lambda that
    // holds its pointer.
    auto* marks = new QButtonGroup(this);
    marks->addButton(point_);
    marks->addButton(comma_);
    // The ambiguous grouping is tested first because its message can quote the cell in doubt; when
    // both flags are set only that message appears. The detected mark is preselected only when
    // neither flag is set.
    if (question.grouping_ambiguous)
        decimal_layout->addWidget(wrapped_label(
            QStringLiteral(
                "In %1 la virgola può separare i decimali o le migliaia: sceglierlo qui.")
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
    // Without grouped digits in the file the box does not exist, and choices() then answers false
    // for the thousands.
    if (question.grouping_seen || question.grouping_ambiguous) {
        thousands_ = new QCheckBox(
            QStringLiteral("&Migliaia separate dall'altro segno (1.234,5 o 1,234.5)"), decimal);
        decimal_layout->addWidget(thousands_);
    }
    layout->addWidget(decimal);

    auto* header = new QGroupBox(QStringLiteral("Prima riga"), this);
    auto* header_layout = new QVBoxLayout(header);
    names_ = new QRadioButton(QStringLiteral("&Nomi delle colonne"), header);
    data_ = new QRadioButton(QStringLiteral("&Dati"), header);
    auto* rows = new QButtonGroup(this);
    rows->addButton(names_);
    rows->addButton(data_);
    // Both flags are kept for choices(), which must tell a header row confirmed as found from one
    // the user changed or had to decide.
    header_found_ = question.header;
    header_ambiguous_ = question.header_ambiguous;
    if (question.header_ambiguous)
        header_layout->addWidget(wrapped_label(
            QStringLiteral("Dal file non si può stabilire se la prima riga contiene i nomi delle "
                           "colonne: sceglierlo qui."),
            header));
    else
        (question.header ? names_ : data_)->setChecked(true);
    header_layout->addWidget(names_);
    header_layout->addWidget(data_);
    layout->addWidget(header);

    if (!question.first_rows.isEmpty()) {
        // The first columns of a wide file: enough to see how it is read.
        const qsizetype columns = std::min<qsizetype>(question.headings.size(), 50);
        preview_ = new QTableWidget(static_cast<int>(question.first_rows.size()),
                                    static_cast<int>(columns), this);
        preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (qsizetype c = 0; c < columns; ++c) {
            // value() answers false past the end of the list, so a column with no entry in `kept`
            // is shown as left out.
            const bool kept = question.kept.value(c);
            // A column that is left out is marked in its heading, and gets its number from 1 when
            // it has no name: the third column, c = 2, becomes "colonna 3 (tralasciata)". A kept
            // column shows its heading unchanged, even when empty.
            const QString heading = kept ? question.headings[c]
                                         : QStringLiteral("%1 (tralasciata)")
                                               .arg(question.headings[c].isEmpty()
                                                        ? QStringLiteral("colonna %1").arg(c + 1)
                                                        : question.headings[c]);
            preview_->setHorizontalHeaderItem(static_cast<int>(c), new QTableWidgetItem(heading));
            for (qsizetype r = 0; r < question.first_rows.size(); ++r) {
                // A row shorter than the headings yields empty cells here, since value() returns
                // an empty string past the end. The table owns the items once they are set.
                auto* item = new QTableWidgetItem(question.first_rows[r].value(c));
                if (kept)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                else
                    item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
                preview_->setItem(static_cast<int>(r), static_cast<int>(c), item);
            }
        }
        // The widths are measured from the contents, so this has to follow the filling of the
        // cells.
        preview_->resizeColumnsToContents();
        // No vertical scroll bar is needed because the fixed height computed below holds the
        // header, the frame and every row.
        preview_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Every row shown, with room for the scroll bar that many columns need.
        int height = preview_->horizontalHeader()->sizeHint().height() +
                     2 * preview_->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        for (int r = 0; r < preview_->rowCount(); ++r)
            height += preview_->verticalHeader()->sectionSize(r);
        preview_->setFixedHeight(height);
        layout->addWidget(preview_);
    }

    if (!question.dates_column.isEmpty()) {
        // Both texts go into a single arg() call, which replaces the two markers together; with
        // chained calls a column name containing "%2" would itself be taken for a marker.
        dates_ = new QCheckBox(QStringLiteral("&Date della colonna %1 come calendario delle serie "
                                              "(%2)")
                                   .arg(question.dates_column, question.dates_frequency),
                               this);
        dates_->setChecked(true);
        layout->addWidget(dates_);
    }

    // The policy is asked for even when no missing value was counted; only the title changes,
    // showing the count when it is above 0.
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
    // With the mark or the header undecided the import cannot go on until they are chosen.
    const auto decided = [this, marks, rows] {
        accept_->setEnabled(marks->checkedButton() != nullptr && rows->checkedButton() != nullptr);
    };
    // The buttons preselected above were checked before the connections exist, so their signals
    // reached nobody; this first call sets the accept button to match them.
    decided();
    // Both groups are exclusive, so once a button is checked its group always has one: the accept
    // button can go from disabled to enabled, not back.
    connect(marks, &QButtonGroup::buttonToggled, accept_, decided);
    connect(rows, &QButtonGroup::buttonToggled, accept_, decided);
    connect(accept_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(accept_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Wrapped labels take the height their width needs.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
}

// Reads the widgets without changing them. The header field keeps its initial value when the first
// row was recognised and the user left it so. If names were found and the user picks the data
// button, it becomes HeaderRow::data; if the file could not tell, the checked button is passed on
// whichever it is.
ImportChoices ImportDialog::choices() const
{
    ImportChoices choices;
    // With neither button checked this gives '.', so the mark is a real choice only once the
    // accept button could be pressed.
    choices.decimal_mark = comma_->isChecked() ? ',' : '.';
    choices.thousands = thousands_ != nullptr && thousands_->isChecked();
    // The header as found is left to the import to find again; a choice is said.
    if (header_ambiguous_ || names_->isChecked() != header_found_)
        choices.header = names_->isChecked() ? HeaderRow::names : HeaderRow::data;
    choices.missing =
        interpolate_->isChecked() ? MissingPolicy::interpolate : MissingPolicy::leave_out_rows;
    // No box means no dates column was offered, and the answer is then true, the same as the box's
    // initial state.
    choices.dates = dates_ == nullptr || dates_->isChecked();
    return choices;
}

} // namespace quilmor
