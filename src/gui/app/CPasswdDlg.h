#pragma once
// "Calibration Password Entry": asks for the calibration access code. The
// edit masks what is typed and starts empty; OK hands the text over, Cancel
// leaves the last confirmed entry as it was (CalibrationAccess decides what
// either means). Where no code is set on this computer the dialog says so,
// since no entry could then grant access.

#include <QDialog>

class QLineEdit;

namespace corvane::gui {

class CPasswdDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPasswdDlg(bool codeConfigured, QWidget* parent = nullptr);

    QString entry() const;

private:
    QLineEdit* password_;
};

} // namespace corvane::gui
