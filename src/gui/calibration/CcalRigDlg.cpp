/*
 * Edits M, C and the rig identifier of the shared rig record through a RigEntry working copy.
 * Every change to an edit copies all three texts into the entry and shows the volume text it
 * gives. OK writes to the record and store only through entry_.accept; a refusal keeps the dialog
 * open and shows the reason.
 */
#include "calibration/CcalRigDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace corvane::gui {

namespace {
// A word-wrapped label with an object name, so it can be found by name.
QLabel* wrapped(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1StringView(name));
    label->setWordWrap(true);
    return label;
}
} // namespace

// entry_ is built from the record before the three edits, which take their starting text from it.
CcalRigDlg::CcalRigDlg(cal::RigParameters& rig, const cal::RigParameterStore& store, QWidget* parent)
    : QDialog(parent), rig_(rig), store_(store), entry_(rig), mult_(new QLineEdit(entry_.mult, this)),
      constant_(new QLineEdit(entry_.constant, this)), identifier_(new QLineEdit(entry_.identifier, this)),
      volume_(wrapped(QString(), "volume", this)), error_(wrapped(QString(), "error", this)) {
    setWindowTitle(tr("WARNING  -  CHANGES WILL AFFECT ALL FUTURE CALIBRATIONS"));
    mult_->setObjectName(QStringLiteral("mult"));
    constant_->setObjectName(QStringLiteral("constant"));
    identifier_->setObjectName(QStringLiteral("identifier"));
    error_->setStyleSheet(QStringLiteral("color: #b00020;"));
    // The error label stays hidden until OK is refused.
    error_->setVisible(false);

    auto* form = new QFormLayout;
    form->addRow(tr("Parameter \"&M\""), mult_);
    form->addRow(tr("Parameter \"&C\""), constant_);
    form->addRow(tr("Rig &Identifier"), identifier_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(wrapped(tr("Volume(Litres) = -M * Height(mm) + C\n\n"
                                 "If test bench has analogue level gauge, use constants from the current "
                                 "validation report\n\n"
                                 "If test bench has digital volume output, use constants of M= -1 and C = 0"),
                              "formula", this));
    layout->addWidget(volume_);
    layout->addWidget(wrapped(tr("WARNING: CHANGES ARE REMEMBERED AND WILL AFFECT ALL FUTURE CALIBRATIONS ON "
                                 "THIS COMPUTER"),
                              "notice", this));
    layout->addWidget(error_);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    connect(buttons, &QDialogButtonBox::accepted, this, &CcalRigDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QLineEdit* edit : {mult_, constant_, identifier_})
        connect(edit, &QLineEdit::textChanged, this, &CcalRigDlg::readEdits);
    // Called once here so the volume text is shown before any edit.
    readEdits();
}

void CcalRigDlg::readEdits() {
    entry_.mult = mult_->text();
    entry_.constant = constant_->text();
    entry_.identifier = identifier_->text();
    volume_->setText(entry_.volumeText());
}

// Reads the edits again, then lets the entry check and store them. On a fault, the dialog grows to
// fit the reason and stays open.
void CcalRigDlg::accept() {
    readEdits();
    if (auto fault = entry_.accept(rig_, store_)) {
        error_->setText(*fault);
        error_->setVisible(true);
        adjustSize();
        return;
    }
    QDialog::accept();
}

} // namespace corvane::gui
