#pragma once
// The FOJ calibration window ("FOJ Calibration"): the FOJ2 counter's state,
// test, laser, pump and noise values, the counter's own buttons (User
// Start, Diag Start, Spot, Line, Flush, Reboot, Stop), the calibration's
// (Calibration Start, Calibration Stop, Repeat Step), the settings dialogs,
// the spot and line no-noise thresholds the calibration starts from, and a
// live table of the sixteen thresholds and the counts, around the common
// calibration view, whose File menu saves the calibration (the FOJ has no
// text export; closing asks to save a modified one). The rig group shows the FOJ's own rig, whose volume
// follows from fixed constants (FojRig) rather than the stored M and C.
// Every button hands its event to the FojCalibration, which does the work
// on its next tick; the dialogs and the Connect act between ticks.
//
// The window opens on the connection the Connect dialog made, and may
// reopen the counter on a serial line of its own. On Linux its port list
// holds the serial ports PortDiscovery finds, labelled as the Connect
// dialog labels them, with the saved "RemoteControlComPort" preselected,
// instead of trying the names com0 to com15. Ports another program holds
// are listed too: the line this window is on is one of them, and a port
// that cannot be had says why when Connect tries it. Connect reopens the
// window's own Modbus master on the chosen port (FojCalibration::openSerial)
// so that the procedure, the counter and the dialogs keep the one master.

#include "calibration/CalibrationHeader.h"
#include "calibration/FojCalibration.h"
#include "calibration/FojCalibrationDocument.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <optional>

class QComboBox;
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

class CcalFOJView : public QDialog {
    Q_OBJECT
public:
    CcalFOJView(std::shared_ptr<Crmb> connection, SharedRig& rig, TestDatabase& db, DocumentRegistry* registry,
                QWidget* parent = nullptr, const cal::CalibrationClock& clock = cal::CalibrationClock::system());
    ~CcalFOJView() override;

    cal::FojCalibration& procedure() { return cal_; }
    CcalView& view() const { return *view_; }

    // Why `path` is no FOJ calibration file, or nothing.
    static std::optional<QString> fileFault(const QString& path);
    // The calibration of the file `path`: its date and no-noise thresholds
    // shown, and its settings written to the counter once it was read and
    // its serial number allows (asking when the file names another
    // counter); never the file's serial number.
    void takeFile(const QString& path);

    // Closing stops a running procedure, which writes back what it changed.
    void done(int result) override;

private:
    // The calibration's header once one completed (or the file's), else
    // the window's opening.
    cal::CalibrationHeader header() const;
    // What File > Save writes.
    cal::FojCalibrationDocument document() const;
    QWidget* makeForm();
    void fillPorts();
    void connectPort();
    void refresh();
    void showStateButtons(bool connected);
    void fitLiveTable();
    void showNoNoise();
    void readNoNoise();
    void editSettings(unsigned dialog);
    void writeFile();

    std::shared_ptr<Kvt2mb> k_;
    cal::FojCalibration cal_;
    cal::CalibrationHeader shown_;
    std::optional<cal::FojCalibrationDocument> file_;
    QStringList portPaths_;
    // The counter's state text; state 3 has none and keeps the last one.
    QString stateText_;
    CcalView* view_;
    CalibrationFileMenu* fileMenu_ = nullptr;
    QComboBox* ports_;
    QPushButton* connect_;
    std::unique_ptr<Kvt2CounterReadings> readings_;
    QLineEdit* spotNoNoise_;
    QLineEdit* lineNoNoise_;
    QPushButton* userStart_;
    QPushButton* diagStart_;
    QPushButton* flush_;
    QPushButton* spot_;
    QPushButton* line_;
    QTreeWidget* live_;
};

} // namespace corvane::gui
