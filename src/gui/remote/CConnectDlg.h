#pragma once
// The Connect dialog: the serial ports (USB first, phantom ports behind
// "Show all ports") and the Modbus TCP servers, the choice made last time
// preselected. Connect opens the entry and waits, showing its progress,
// until an instrument answers; the identified connection is then taken by
// the window of the instrument's family.

#include "comms/ConnectionChoice.h"
#include "comms/Crmb.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace corvane {
class ConnectAttempt;
}

namespace corvane::gui {

class CConnectDlg : public QDialog {
    Q_OBJECT
public:
    CConnectDlg(std::vector<ModbusServer> servers, QWidget* parent = nullptr);
    ~CConnectDlg() override;

    // After acceptance: what answered, and its connection.
    std::optional<InstrumentIdentity> identity() const;
    std::shared_ptr<Crmb> takeConnection();

private:
    void fillEntries();
    void connectChosen();
    void abandon();
    void onTick();

    std::vector<ModbusServer> servers_;
    std::unique_ptr<ConnectionChoice> choice_;
    std::unique_ptr<ConnectAttempt> attempt_;
    QComboBox* entries_;
    QCheckBox* showAll_;
    QLabel* status_;
    QProgressBar* progress_;
    QPushButton* connect_;
    QTimer* timer_;
};

} // namespace corvane::gui
