#pragma once
// "Custom Reference Distribution Data Entry": the eight reference counts
// per 100 ml of a certified fluid, typed in or preset to the certificate of
// the lot most laboratories keep. OK stores them into the shared rig
// record only when every count can be a target (CustomDistribution);
// otherwise the dialog stays open with the reason.

#include "calibration/CustomDistribution.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;

namespace corvane::gui {

class dlgCustomDistribution : public QDialog {
    Q_OBJECT
public:
    dlgCustomDistribution(cal::RigParameters& rig, QWidget* parent = nullptr);

    void accept() override;

private:
    void showCounts();
    // False when an edit holds no number; that edit then has the focus.
    bool readCounts();

    cal::RigParameters& rig_;
    cal::CustomDistribution entry_;
    std::array<QLineEdit*, 8> counts_{};
    QLabel* error_;
};

} // namespace corvane::gui
