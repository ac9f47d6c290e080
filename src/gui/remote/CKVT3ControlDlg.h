#pragma once
// "KVT3 Remote Control": a modeless window over a RemoteControl that serves
// a KVT3. It ticks the controller every 100 ms, shows what it displays, and
// queues the user's presses; it answers the erase question.

#include "exchange/RecordImporter.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace corvane {
class Crmb;
class DocumentRegistry;
class RemoteControl;
class TestDatabase;
enum class RemoteAction;
}

namespace corvane::gui {

class CKVT3ControlDlg : public QDialog {
    Q_OBJECT
public:
    // Completed results go into `db`; the documents of `registry` show them.
    CKVT3ControlDlg(std::shared_ptr<Crmb> mb, TestDatabase& db, DocumentRegistry* registry,
                    QWidget* parent = nullptr);
    ~CKVT3ControlDlg() override;

    RemoteControl& control() { return *control_; }

private:
    QLineEdit* readOnlyField(const char* name);
    QPushButton* actionButton(const QString& text, const char* name, RemoteAction action);
    void onTick();
    void refresh();

    RecordImporter importer_;
    std::unique_ptr<RemoteControl> control_;
    QLineEdit* status_;
    QLineEdit* code_;
    QLineEdit* climate_;
    QLineEdit* reference_;
    QLineEdit* testNumber_;
    QLineEdit* downloadStatus_;
    QProgressBar* progress_;
    QPushButton* downloadNew_ = nullptr;
    QPushButton* downloadAll_ = nullptr;
    QPushButton* erase_ = nullptr;
    QTimer* timer_;
    bool referenceShown_ = false;
};

} // namespace corvane::gui
