/*
 * Builds the rig group's grid of labelled edits and maps them to and from a rig parameter record
 * held by reference. Readings are editable edits. showReadings() copies them in from the record,
 * and readReadings() parses them back with C-locale rules. Computed values are read-only edits
 * that take no focus, and refresh() updates them. Enter in a reading clicks the Apply beside it.
 * Both Apply buttons and Other Rig emit the group's signals for the window to handle.
 */
#include "calibration/CalibrationRigGroup.h"

#include "calibration/RigParameters.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <cmath>

namespace corvane::gui {

namespace {

// Readings and results as the C library prints "%g": the same on every
// computer, whatever its locale.
QString number(double value) { return QString::number(value, 'g', 6); }

} // namespace

// The initialiser list creates every edit and button with the group as its parent; the cleanliness
// edit is made later, only when its label is set.
CalibrationRigGroup::CalibrationRigGroup(cal::RigParameters& record, const Labels& labels, QWidget* parent)
    : QGroupBox(labels.title, parent), record_(record), initialLevel_(reading("initialLevel")),
      desiredConcentration_(reading("desiredConcentration")), qtyAdded_(reading("qtyAdded")),
      finalLevel_(reading("finalLevel")), initialVolume_(computed("initialVolume")),
      qtyToAdd_(computed("qtyToAdd")), finalVolume_(computed("finalVolume")),
      finalConcentration_(computed("finalConcentration")), identifier_(computed("rigIdentifier")),
      applyInitial_(button(tr("Apply"), "applyInitial")), applyFinal_(button(tr("Apply"), "applyFinal")),
      otherRig_(button(tr("Other Rig...."), "otherRig")) {
    setObjectName(QStringLiteral("rig"));
    auto* grid = new QGridLayout(this);
    // The row counter is shared by addRow and the identifier row, so each row goes below the last
    // one added.
    int row = 0;
    const auto addRow = [&](const QString& text, QLineEdit* edit, QPushButton* beside = nullptr) {
        auto* label = new QLabel(text, this);
        // The buddy makes the label's & mnemonic move focus to its edit.
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        if (beside)
            grid->addWidget(beside, row, 2);
        ++row;
    };
    addRow(labels.initialLevel, initialLevel_);
    addRow(labels.desiredConcentration, desiredConcentration_, applyInitial_);
    addRow(labels.initialVolume, initialVolume_);
    addRow(labels.qtyToAdd, qtyToAdd_);
    addRow(labels.qtyAdded, qtyAdded_);
    addRow(labels.finalLevel, finalLevel_, applyFinal_);
    addRow(labels.finalVolume, finalVolume_);
    addRow(labels.finalConcentration, finalConcentration_);
    // The identifier spans the first two columns and Other Rig takes the third; row++ moves past
    // this row for the cleanliness row.
    grid->addWidget(identifier_, row, 0, 1, 2);
    grid->addWidget(otherRig_, row++, 2);
    // Without a stored rig these widgets are only hidden, so refresh can still write the
    // identifier.
    identifier_->setVisible(labels.storedRig);
    otherRig_->setVisible(labels.storedRig);
    if (!labels.cleanliness.isEmpty()) {
        cleanliness_ = computed("cleanliness");
        addRow(labels.cleanliness, cleanliness_);
    }
    // Only the edit column grows when the group widens.
    grid->setColumnStretch(1, 1);

    // Enter in a reading applies it, as the Apply beside it does.
    for (QLineEdit* edit : {initialLevel_, desiredConcentration_})
        connect(edit, &QLineEdit::returnPressed, applyInitial_, &QPushButton::click);
    for (QLineEdit* edit : {qtyAdded_, finalLevel_})
        connect(edit, &QLineEdit::returnPressed, applyFinal_, &QPushButton::click);
    // Both Apply buttons emit the one applyRequested signal; which button was pressed is not
    // passed on.
    for (QPushButton* apply : {applyInitial_, applyFinal_})
        connect(apply, &QPushButton::clicked, this, &CalibrationRigGroup::applyRequested);
    connect(otherRig_, &QPushButton::clicked, this, &CalibrationRigGroup::otherRigRequested);
    // The tab order runs through the readings and buttons only; computed edits take no focus.
    setTabOrder(initialLevel_, desiredConcentration_);
    setTabOrder(desiredConcentration_, applyInitial_);
    setTabOrder(applyInitial_, qtyAdded_);
    setTabOrder(qtyAdded_, finalLevel_);
    setTabOrder(finalLevel_, applyFinal_);
    setTabOrder(applyFinal_, otherRig_);
    // The readings are copied in once here, then the computed values are filled.
    showReadings();
    refresh();
}

QLineEdit* CalibrationRigGroup::reading(const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1StringView(name));
    return edit;
}

// A computed value is an edit that cannot be typed into or tabbed to, but its text can still be
// selected and copied.
QLineEdit* CalibrationRigGroup::computed(const char* name) {
    QLineEdit* edit = reading(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QPushButton* CalibrationRigGroup::button(const QString& text, const char* name) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1StringView(name));
    return b;
}

void CalibrationRigGroup::showReadings() {
    // With the 'g' format at 6 digits, 0.1234567 shows as "0.123457" and 1234567 as "1.23457e+06".
    initialLevel_->setText(number(record_.meas_init_level));
    desiredConcentration_->setText(number(record_.desired_concentration));
    qtyAdded_->setText(number(record_.meas_qty_add));
    finalLevel_->setText(number(record_.meas_final_level));
}

void CalibrationRigGroup::readReadings() {
    const auto take = [](QLineEdit* edit, double& field) {
        bool ok = false;
        // Parsing uses the C locale after trimming: " 2.5 " gives 2.5, while "2,5" fails on every
        // computer.
        const double value = QLocale::c().toDouble(edit->text().trimmed(), &ok);
        // Infinities and NaN are rejected as well, so the record only takes finite numbers.
        if (ok && std::isfinite(value))
            field = value;
        else
            edit->setText(number(field));
    };
    take(initialLevel_, record_.meas_init_level);
    take(desiredConcentration_, record_.desired_concentration);
    take(qtyAdded_, record_.meas_qty_add);
    take(finalLevel_, record_.meas_final_level);
}

void CalibrationRigGroup::refresh() {
    initialVolume_->setText(number(record_.calc_init_volume));
    qtyToAdd_->setText(number(record_.calc_qty_add));
    finalVolume_->setText(number(record_.calc_volume));
    finalConcentration_->setText(number(record_.calc_concentration));
    identifier_->setText(record_.rig_param_identifier);
    // The cleanliness count is shown only where its row was built.
    if (cleanliness_)
        cleanliness_->setText(number(record_.rig_cleanliness_count));
}

void CalibrationRigGroup::setReadingsEnabled(bool enabled) {
    // The computed edits are left out because they are read-only anyway.
    for (QWidget* w : std::initializer_list<QWidget*>{initialLevel_, desiredConcentration_, qtyAdded_, finalLevel_,
                                                      applyInitial_, applyFinal_, otherRig_})
        w->setEnabled(enabled);
}

} // namespace corvane::gui
