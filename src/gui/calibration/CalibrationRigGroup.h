#pragma once
// The rig group of the calibration windows: the readings of the rig typed
// in (initial level, desired concentration, dust added, final level), the
// two Apply buttons beside them, what the rig makes of them (volumes, dust
// to add, concentration reached), the rig's identifier with "Other
// Rig....", and the cleanliness count of the last clean check.
//
// The readings go from the record into the edits only when the group is
// first shown and when the record was announced as changed, and back into
// the record when the window reads them (Apply): the refresh of every tick
// leaves them alone, so that typing is never overwritten. The computed
// values follow the record at every refresh.

#include <QGroupBox>

class QLineEdit;
class QPushButton;

namespace corvane::cal {
struct RigParameters;
}

namespace corvane::gui {

class CalibrationRigGroup : public QGroupBox {
    Q_OBJECT
public:
    // The labels that differ between the families' windows; without a
    // cleanliness label that row is not shown. The FOJ's rig has labels of
    // its own throughout, and a volume by fixed constants: without
    // `storedRig` the rig's identifier and "Other Rig...." are not shown.
    struct Labels {
        QString title;
        QString initialLevel;
        QString finalLevel;
        QString cleanliness;
        QString desiredConcentration = tr("&Desired Concentration");
        QString initialVolume = tr("Initial Fluid Volume");
        QString qtyToAdd = tr("MTD to add (mg)");
        QString qtyAdded = tr("MTD &added (mg)");
        QString finalVolume = tr("Final Fluid Volume (litres)");
        QString finalConcentration = tr("Final Concentration (mg/l)");
        bool storedRig = true;
    };

    CalibrationRigGroup(cal::RigParameters& record, const Labels& labels, QWidget* parent = nullptr);

    // Record -> the readings' edits.
    void showReadings();
    // The readings' edits -> record; an edit that holds no number keeps
    // the record's value and shows it again.
    void readReadings();
    // Record -> the computed values.
    void refresh();
    // The readings and their buttons (a custom distribution needs none).
    void setReadingsEnabled(bool enabled);

    QPushButton* otherRigButton() const { return otherRig_; }

Q_SIGNALS:
    void applyRequested();
    void otherRigRequested();

private:
    QLineEdit* reading(const char* name);
    QLineEdit* computed(const char* name);
    QPushButton* button(const QString& text, const char* name);

    cal::RigParameters& record_;
    QLineEdit* initialLevel_;
    QLineEdit* desiredConcentration_;
    QLineEdit* qtyAdded_;
    QLineEdit* finalLevel_;
    QLineEdit* initialVolume_;
    QLineEdit* qtyToAdd_;
    QLineEdit* finalVolume_;
    QLineEdit* finalConcentration_;
    QLineEdit* identifier_;
    QLineEdit* cleanliness_ = nullptr;
    QPushButton* applyInitial_;
    QPushButton* applyFinal_;
    QPushButton* otherRig_;
};

} // namespace corvane::gui
