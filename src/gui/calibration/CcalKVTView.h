#pragma once
// The KVT2 calibration window: the counter's state, test, result and live
// readings (laser power, pumped volume and pump current of the running
// test; the measured noise levels, the noise thresholds set, the lasers'
// powers and the pump currents the calibration reads), the buttons of the
// counter (User Start, Diag Start, Spot, Line, Flush, Reboot, Stop) and of
// the procedure (CAL START, MEASURE NOISE, CHECK CLEAN), the settings
// dialogs, and the live table of the sixteen thresholds and counts, around
// the common calibration view, whose File menu saves and exports the
// calibration (closing asks to save a modified one). Every button hands its event to the
// Kvt2Calibration, which does the work on its next tick; the dialogs open
// between ticks.

#include "calibration/CalibrationHeader.h"
#include "calibration/Kvt2Calibration.h"
#include "calibration/Kvt2CalibrationDocument.h"

#include <QDialog>

#include <memory>
#include <optional>

class QLabel;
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
class Kvt2CounterReadings;
class SharedRig;

class CcalKVTView : public QDialog {
    Q_OBJECT
public:
    CcalKVTView(std::shared_ptr<Crmb> connection, SharedRig& rig, TestDatabase& db, DocumentRegistry* registry,
                QWidget* parent = nullptr, const cal::CalibrationClock& clock = cal::CalibrationClock::system());
    ~CcalKVTView() override;

    cal::Kvt2Calibration& procedure() { return cal_; }
    CcalView& view() const { return *view_; }

    // Why `path` is no KVT2 calibration file, or nothing.
    static std::optional<QString> fileFault(const QString& path);
    // The calibration of the file `path`: its date is shown, and its
    // settings are written to the counter once it was read and its serial
    // number allows (asking when the file names another counter); never the
    // file's serial or test number.
    void takeFile(const QString& path);

    // Closing stops a running procedure, which writes back what it changed.
    void done(int result) override;

private:
    // The calibration's header once one completed, else the file's or the
    // window's opening.
    cal::CalibrationHeader header() const;
    // What File > Save and Export Data write.
    cal::Kvt2CalibrationDocument document() const;
    QWidget* makeForm();
    QWidget* makeLasers(QWidget* parent) const;
    void refresh();
    // The counter's state text; a state without one keeps the text shown.
    QString stateText();
    void showStateButtons(bool connected);
    void editSettings(unsigned dialog);
    void writeFile();

    std::shared_ptr<Crmb> mb_;
    std::shared_ptr<Kvt2mb> k_;
    cal::Kvt2Calibration cal_;
    cal::CalibrationHeader shown_;
    std::optional<cal::Kvt2CalibrationDocument> file_;
    CcalView* view_;
    CalibrationFileMenu* fileMenu_ = nullptr;
    QString stateText_;
    std::unique_ptr<Kvt2CounterReadings> readings_;
    QPushButton* userStart_;
    QPushButton* diagStart_;
    QPushButton* flush_;
    QPushButton* spot_;
    QPushButton* line_;
    QTreeWidget* live_;
    bool wasConnected_ = false;
};

} // namespace corvane::gui
