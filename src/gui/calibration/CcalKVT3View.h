#pragma once
// The KVT3 calibration window: the instrument's state, test and measured
// values, the buttons of the procedure (TEST START, STOP, FLUSH, CAL START,
// MEASURE NOISE, CHECK CLEAN), the settings dialogs, the choice of a custom
// reference distribution, and the live table of thresholds and counts,
// around the common calibration view, whose File menu saves and exports the
// calibration (closing never asks: the file is the header alone). Every control hands its event to the
// Kvt3Calibration, which does the work on its next tick; the dialogs open
// between ticks.

#include "calibration/CalibrationHeader.h"
#include "calibration/Kvt3Calibration.h"
#include "calibration/Kvt3CalibrationDocument.h"

#include <QDialog>

#include <memory>
#include <optional>

class QCheckBox;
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
class SharedRig;

class CcalKVT3View : public QDialog {
    Q_OBJECT
public:
    CcalKVT3View(std::shared_ptr<Crmb> connection, SharedRig& rig, TestDatabase& db, DocumentRegistry* registry,
                 QWidget* parent = nullptr,
                 const cal::CalibrationClock& clock = cal::CalibrationClock::system());
    ~CcalKVT3View() override;

    cal::Kvt3Calibration& procedure() { return cal_; }
    CcalView& view() const { return *view_; }

    // Why `path` is no KVT3 calibration file, or nothing.
    static std::optional<QString> fileFault(const QString& path);
    // Shows the calibration of the file `path` (its date) until this
    // window completes one; the file holds nothing to write to the
    // instrument, which keeps its own settings.
    void takeFile(const QString& path);

    // Closing stops a running procedure, which writes back what it changed.
    void done(int result) override;

private:
    // The calibration's header once one completed, else the file's or the
    // window's opening.
    cal::CalibrationHeader header() const;
    // What File > Save and Export Data write.
    cal::Kvt3CalibrationDocument document() const;
    QWidget* makeForm();
    void refresh();
    void showDistributionChoice();
    void chooseCustom(bool custom);
    void chooseBottled(bool bottled);
    void enterCustomCounts();
    void editSettings(unsigned dialog);
    void showStateButtons(bool connected);

    std::shared_ptr<kvt3mb> k_;
    cal::Kvt3Calibration cal_;
    cal::CalibrationHeader shown_;
    CcalView* view_;
    CalibrationFileMenu* fileMenu_ = nullptr;
    QLineEdit* revision_;
    QLineEdit* serial_;
    QLineEdit* date_;
    QLineEdit* reference_;
    QLineEdit* testNumber_;
    QLineEdit* testType_;
    QLineEdit* code_;
    QLineEdit* climate_;
    QLabel* alarm_;
    QProgressBar* progress_;
    QLineEdit* led_;
    QLineEdit* pumpCurrent_;
    QLineEdit* emptying_;
    QLineEdit* sampling_;
    QLineEdit* source_;
    QLineEdit* noise_;
    QCheckBox* custom_;
    QCheckBox* bottled_;
    QPushButton* enterData_;
    QPushButton* testStart_;
    QPushButton* flush_;
    QTreeWidget* live_;
};

} // namespace corvane::gui
