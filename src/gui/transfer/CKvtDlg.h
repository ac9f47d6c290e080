#pragma once
// The "Data Transfer" window (File > Upload): receives the whole log of an
// instrument without Modbus over a serial line and adds it to the test
// database. The user picks the port and whether the instrument is to erase
// its log afterwards; the window shows the transfer's status lines and its
// progress, and Cancel Transfer ends it. The work is LegacyUpload's; the
// window binds its controls to it and polls it every 100 ms.

#include "exchange/RecordImporter.h"
#include "transfer/LegacyUpload.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

namespace corvane {
class DocumentRegistry;
class TestDatabase;
}

namespace corvane::gui {

class CKvtDlg : public QDialog {
    Q_OBJECT
public:
    // `ports` are offered in the port list (normally LegacyUpload::ports()).
    CKvtDlg(TestDatabase& db, DocumentRegistry* registry, std::vector<LegacyUpload::Port> ports,
            QWidget* parent = nullptr);
    ~CKvtDlg() override;

    // While a transfer runs the window stays: closing it asks the transfer
    // to end, as Cancel Transfer does.
    void reject() override;

private:
    void say(const QString& line);
    void transfer();
    void onTick();
    void setIdle(bool idle);

    RecordImporter importer_;
    LegacyUpload upload_;
    std::vector<LegacyUpload::Port> ports_;
    QComboBox* port_;
    QCheckBox* erase_;
    QProgressBar* progress_;
    QListWidget* messages_;
    QPushButton* transfer_;
    QPushButton* cancel_;
    QPushButton* finish_;
    QTimer* timer_;
};

} // namespace corvane::gui
