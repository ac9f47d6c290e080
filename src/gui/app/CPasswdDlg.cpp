/*
 * Builds the calibration password dialog. A masked line edit sits between the texts for enabling
 * and disabling access, and a bold, selectable notice is added only when no code is configured. OK
 * accepts and Cancel rejects, and entry returns whatever text was typed.
 */
#include "app/CPasswdDlg.h"

#include "text/Str.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::gui {

namespace {

// A word-wrapping label owned by `parent`, used for each block of text in the dialog.
QLabel* paragraph(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

CPasswdDlg::CPasswdDlg(bool codeConfigured, QWidget* parent)
    : QDialog(parent), password_(new QLineEdit(this)) {
    setWindowTitle(builtinText(Str::CalibrationPasswordTitle));
    password_->setObjectName(QStringLiteral("password"));
    password_->setEchoMode(QLineEdit::Password);
    // The code is no text to keep: no completion, no input-method memory.
    password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Enter in the password field presses OK.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(paragraph(builtinText(Str::CalibrationPasswordEnable), this));
    layout->addWidget(password_);
    layout->addWidget(paragraph(builtinText(Str::CalibrationPasswordDisable), this));
    // The notice can be selected with the mouse but not edited, and has an object name so it can
    // be found by that name.
    if (!codeConfigured) {
        QLabel* none = paragraph(builtinText(Str::NoCalibrationCodeSet), this);
        none->setObjectName(QStringLiteral("noCode"));
        none->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont bold = none->font();
        bold.setBold(true);
        none->setFont(bold);
        layout->addWidget(none);
    }
    layout->addWidget(buttons);
    // Wide enough for the texts to wrap into a few lines rather than many.
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);
    // The password field takes focus, so typing can start at once.
    password_->setFocus();
}

QString CPasswdDlg::entry() const { return password_->text(); }

} // namespace corvane::gui
