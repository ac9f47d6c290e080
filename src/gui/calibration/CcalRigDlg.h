#pragma once
// The rig parameter dialog ("Other Rig...." of the calibration windows):
// M, C and the rig's identifier of the record every calibration window
// shares, the formula with the volumes the typed constants give, and OK,
// which stores them for all future calibrations on this computer. A value
// that is refused keeps the dialog open with the reason.

#include "calibration/RigEntry.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace corvane::gui {

class CcalRigDlg : public QDialog {
    Q_OBJECT
public:
    CcalRigDlg(cal::RigParameters& rig, const cal::RigParameterStore& store, QWidget* parent = nullptr);

    void accept() override;

private:
    void readEdits();

    cal::RigParameters& rig_;
    const cal::RigParameterStore& store_;
    cal::RigEntry entry_;
    QLineEdit* mult_;
    QLineEdit* constant_;
    QLineEdit* identifier_;
    QLabel* volume_;
    QLabel* error_;
};

} // namespace corvane::gui
