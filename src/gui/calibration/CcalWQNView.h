#pragma once
// The WQN calibration window ("WQN Calibration"): the unit's state, test,
// clock, outputs and measured values, the buttons of the procedure (CAL
// START, Perform Test, MEASURE NOISE, CHECK CLEAN and the STOP the
// procedure needs), the unit's outputs and clock, the settings dialogs, the
// presets, the live counts, and the parameter grid with the calibration of
// the unit's RH sensor, around the common calibration view, whose File menu
// saves and exports the calibration (closing asks to save a modified one).
// Controls of a feature the unit lacks are not shown. Every button hands its event to the
// WqnCalibration, which does the work on its next tick; the dialogs and
// the presets act between ticks.

#include "calibration/CalibrationHeader.h"
#include "calibration/WqnCalibration.h"
#include "calibration/WqnCalibrationDocument.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace corvane {
class Crmb;
class DocumentRegistry;
class TestDatabase;
} // namespace corvane

namespace corvane::gui {

class CalibrationFileMenu;
class CcalView;
class SharedRig;

class CcalWQNView : public QDialog {
    Q_OBJECT
public:
    CcalWQNView(std::shared_ptr<Crmb> connection, SharedRig& rig, TestDatabase& db, DocumentRegistry* registry,
                QWidget* parent = nullptr, const cal::CalibrationClock& clock = cal::CalibrationClock::system());
    ~CcalWQNView() override;

    cal::WqnCalibration& procedure() { return cal_; }
    CcalView& view() const { return *view_; }

    // Why `path` is no WQN calibration file, or nothing.
    static std::optional<QString> fileFault(const QString& path);
    // The calibration of the file `path`: shown, and written to the unit
    // once it was read and its serial number allows (asking when the file
    // names another unit); never the file's serial number.
    void takeFile(const QString& path);

    // Closing stops a running procedure, which writes back what it changed.
    void done(int result) override;

private:
    // The calibration's header once one completed, else the file's or the
    // window's opening.
    cal::CalibrationHeader header() const;
    // What File > Save and Export Data write.
    cal::WqnCalibrationDocument document() const;
    QWidget* makeForm();
    void refresh();
    void showFeatures();
    void showParameters();
    void applyPreset(int index);
    void editSettings(unsigned dialog);
    void writeFile();

    std::shared_ptr<wqnmb> w_;
    const cal::CalibrationClock& clock_;
    cal::WqnCalibration cal_;
    cal::CalibrationHeader shown_;
    std::optional<cal::WqnCalibrationDocument> file_;
    CcalView* view_;
    CalibrationFileMenu* fileMenu_ = nullptr;
    QLineEdit* reference_;
    QLineEdit* testNumber_;
    QLineEdit* serial_;
    QLineEdit* firmware_;
    QLineEdit* deviceTime_;
    QLineEdit* calibrationDate_;
    QLineEdit* code_;
    QLineEdit* climate_;
    QLineEdit* photocurrent_;
    QLineEdit* unitNoNoise_;
    QLineEdit* flow_;
    QLineEdit* analogA_;
    QLineEdit* analogB_;
    QLineEdit* ledDrive_;
    QLineEdit* noNoise_;
    QProgressBar* progress_;
    QFormLayout* unitForm_;
    QFormLayout* measuredForm_;
    QPushButton* setTime_;
    QPushButton* output1_;
    QPushButton* output2_;
    QPushButton* input_;
    QComboBox* presets_;
    QTreeWidget* live_;
    QTreeWidget* parameters_;
    std::optional<std::array<unsigned, 56>> parametersShown_;
    bool wasConnected_ = false;
};

} // namespace corvane::gui
