#pragma once
// The remote-control window of a KVT3 ("KVT3 Remote Control"), a WQN unit
// ("Remote Control") or a KVT2/FOJ2 ("Remote Device"): a modeless window
// over a RemoteControl. It ticks the controller every 100 ms, shows what it
// displays, and queues the user's presses; it answers the erase question.
// What differs between the families lives in their RemoteFamily; the window
// lays out the controls the family offers.

#include "exchange/RecordImporter.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace corvane {
class CalibrationAccess;
class DocumentRegistry;
class RemoteControl;
class RemoteFamily;
class TestDatabase;
enum class RemoteAction;
}

namespace corvane::gui {

class RemoteControlDlg : public QDialog {
    Q_OBJECT
public:
    // Completed results go into `db`; the documents of `registry` show them.
    // "System Settings..." is shown while `access` grants calibration access
    // (never without it).
    RemoteControlDlg(std::unique_ptr<RemoteFamily> family, TestDatabase& db, DocumentRegistry* registry,
                     const CalibrationAccess* access = nullptr, QWidget* parent = nullptr);
    ~RemoteControlDlg() override;

    RemoteControl& control() { return *control_; }

private:
    QLineEdit* readOnlyField(const char* name);
    QPushButton* actionButton(const QString& text, const char* name, RemoteAction action);
    void onTick();
    void editSettings();
    void editSystemSettings();
    void showSystemSettings();
    void refresh();
    void showAlarm(bool raised);

    RecordImporter importer_;
    const QString title_;
    const int referenceLength_;
    std::unique_ptr<RemoteControl> control_;
    QLineEdit* status_;
    QLineEdit* code_;
    QLineEdit* climate_;
    QLineEdit* reference_;
    QLineEdit* testNumber_;
    QLineEdit* downloadStatus_;
    QLineEdit* testType_ = nullptr;
    QLabel* alarm_ = nullptr;
    QProgressBar* progress_;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* flush_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* downloadNew_ = nullptr;
    QPushButton* downloadAll_ = nullptr;
    QPushButton* erase_ = nullptr;
    QPushButton* settings_ = nullptr;
    QPushButton* systemSettings_ = nullptr;
    QPointer<const CalibrationAccess> access_;
    QTimer* timer_;
    bool referenceShown_ = false;
    std::optional<bool> alarmShown_;
};

} // namespace corvane::gui
