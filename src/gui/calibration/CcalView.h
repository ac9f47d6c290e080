#pragma once
// What every calibration window shares, around the form of its family: the
// 100 ms timer that ticks the calibration procedure, the calibration log
// with one column per channel, the connection state and the status text,
// the rig group with its Apply and "Other Rig....", the messages of the
// procedure (each shown once, in a message box, with the timer waiting),
// the hand-over of the tests the procedure records to the test database,
// the File menu of the family's document (CalibrationFileMenu), and the
// stop of a running procedure and the save of a modified document when the
// window closes.
//
// The family's window builds its form, gives it here with the controls
// that act only while the instrument answers, and refreshes its own fields
// on `refreshed`, which follows every tick.

#include "calibration/CalibrationFileMenu.h"
#include "calibration/CalibrationRigGroup.h"
#include "exchange/RecordImporter.h"
#include "instruments/TestHandOver.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace corvane {
class DocumentRegistry;
class TestDatabase;
namespace cal {
class CalibrationProcedure;
class CalibrationWriteBack;
} // namespace cal
} // namespace corvane

namespace corvane::gui {

class SharedRig;

class CcalView : public QWidget {
    Q_OBJECT
public:
    // What differs between the families.
    struct Family {
        QStringList channels; // the channels' column headings
        int nameWidth = 200;  // of the log's first column
        int channelWidth = 65;
        CalibrationRigGroup::Labels rig;
        int applyEvent = 0; // the procedure's events of Apply and STOP
        int stopEvent = 0;
        bool applyAnnounces = false; // Apply changes what every window shows
    };

    CcalView(cal::CalibrationProcedure& procedure, SharedRig& rig, TestDatabase& db, DocumentRegistry* registry,
             Family family, QWidget* parent = nullptr);
    ~CcalView() override;

    // The family's part of the window, beside the rig group. Enter presses
    // the button that has the focus and no other: Enter in a reading
    // applies it, never a procedure's button.
    void setForm(QWidget* form);
    // A part of the family's form too wide to stand beside the rig group (a
    // live table of many channels): it takes the window's whole width,
    // between the form and the log.
    void setWideRow(QWidget* row);
    // A report-style list with the log's columns, for the family's live
    // table; its columns start `nameWidth` and `channelWidth` wide and grow
    // to what they show (fillList).
    QTreeWidget* channelList(const char* name, QWidget* parent, int nameWidth, int channelWidth) const;
    // Adds a row of a label and values to `list`, the values to the right,
    // widening a column whose text would otherwise be cut.
    static void addRow(QTreeWidget* list, const QString& label, const QStringList& values);
    // A button that hands `event` to the procedure, for its next tick.
    QPushButton* eventButton(const QString& text, const char* name, int event, QWidget* parent);
    // A field that only shows.
    static QLineEdit* readOnlyField(const char* name, QWidget* parent);
    // Controls enabled only while the instrument answers.
    void addConnectedOnly(std::initializer_list<QWidget*> widgets);
    // The state text shown while the instrument answers (otherwise "Not
    // Connected").
    void setStateText(std::function<QString()> text) { stateText_ = std::move(text); }

    CalibrationRigGroup* rigGroup() const { return rigGroup_; }
    // The status line; each refresh shows the procedure's status text in it.
    QLineEdit* statusLine() const { return status_; }
    SharedRig& rig() const { return rig_; }
    bool connected() const;

    // Runs a dialog between two ticks: the timer waits for it, and the
    // procedure sees nothing of the instrument meanwhile.
    void betweenTicks(const std::function<void()>& dialog);
    // A message for the user, shown after the next tick.
    void tell(const QString& message) { told_.push_back(message); }
    // Takes a calibration file opened from disk to the instrument, between
    // two ticks, once the instrument has been read: `decision` says whether
    // it may be written (asking the user when the file names another
    // instrument); `write` puts the file's fields over what was read and
    // writes them, confirmed. Refusals and a lost link are told.
    void writeFileToInstrument(const cal::CalibrationWriteBack& decision, const std::function<void()>& write);

    // The family's calibration document: the window gets its File menu
    // (Save, Save As..., Export Data..., Close), and closing asks whether
    // to save it. The menu is told of a file the document was read from.
    CalibrationFileMenu& setDocument(CalibrationFileMenu::Document document);

    // The window is about to close: false when the user wants to keep it.
    // A running procedure is stopped first, when the user agrees, and
    // writes back what it changed; then a modified document is saved or
    // not as the user says (a save cancelled or failed keeps the window,
    // the procedure stopped). Once it may close, the timer ends.
    bool closeWindow();
    // Closes every calibration window of `owner`, each asking as its own
    // close does; false when one of them stays open.
    static bool closeWindowsOf(const QWidget& owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // After every tick and every refresh of the shared parts.
    void refreshed();

private:
    void onTick();
    void refresh();
    void showLog();
    void apply();
    void otherRig();
    void showMessages();

    cal::CalibrationProcedure& procedure_;
    SharedRig& rig_;
    const Family family_;
    RecordImporter importer_;
    TestHandOver handOver_;
    CalibrationRigGroup* rigGroup_;
    QTreeWidget* log_;
    QLineEdit* connection_;
    QLineEdit* status_;
    QTimer* timer_;
    CalibrationFileMenu* fileMenu_ = nullptr;
    std::vector<QWidget*> connectedOnly_;
    std::function<QString()> stateText_;
    std::deque<QString> told_;
    std::size_t logShown_ = 0;
    std::uint64_t logClears_ = 0;
    bool closed_ = false;
};

} // namespace corvane::gui
