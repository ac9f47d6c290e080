// The File menu of the calibration windows (KVT3, WQN, KVT2, FOJ) against
// simulated instruments over loopback, driven by its keys (Ctrl+S, Ctrl+Shift+S,
// Ctrl+E, Escape) with the file dialogs and message boxes answered: the
// calibration file saved and read back, a document opened from a file
// saved back to it, the text export with CR LF and the names the dialog
// proposes, a path that cannot be written, and the question whether to
// save when a window closes. With CORVANE_SCREENSHOT_DIR set, a window is
// saved there with its File menu open.

#include "CalibrationWindowBench.h"
#include "calibration/CalibrationFile.h"
#include "calibration/CcalFOJView.h"
#include "calibration/CcalKVT3View.h"
#include "calibration/CcalKVTView.h"
#include "calibration/CcalView.h"
#include "calibration/CcalWQNView.h"
#include "calibration/FojCalibrationDocument.h"
#include "calibration/Kvt2CalibrationDocument.h"
#include "calibration/WqnCalibrationDocument.h"
#include "sim/Kvt2Model.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QPushButton>
#include <QTest>

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::gui::test_support;

namespace {

// Gives an empty array when the file cannot be opened, so a file that is missing compares like an
// empty one in the checks below.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads the serial number from the simulated instrument's register bank through Bench::inspect.
// The tests compare it with file headers and with the file name the export proposes.
std::int64_t unitSerial(Bench& bench) {
    return bench.inspect([](sim::ModbusSlave& s) { return s.bank().number("serial_number"); });
}

// Both factories build the same Kvt2Model class, in its kvt2Model or foj2Model variant, with the
// signature that onRig expects.
std::unique_ptr<sim::FamilyModel> kvt2Counter(const sim::FamilyOptions& o) {
    return std::make_unique<sim::Kvt2Model>(sim::Kvt2Model::kvt2Model, o);
}
std::unique_ptr<sim::FamilyModel> foj2Counter(const sim::FamilyOptions& o) {
    return std::make_unique<sim::Kvt2Model>(sim::Kvt2Model::foj2Model, o);
}

// The close question as a window should show it: the built-in CalibrationSaveChanges text with the
// window's title put in, so the comparisons follow the text table.
QString saveQuestion(const QString& name) { return printfFormat(text(Str::CalibrationSaveChanges), {name}); }

// The document a window shows before a calibration completed: dated when
// the window opened.
template <class Document>
Document datedByTheWindow(Document document, const cal::CalibrationClock& clock) {
    // Replaces the header with one made at the fixed clock's time. A document taken from
    // procedure() then compares byte for byte with what the window saved or exported before any
    // calibration dated it.
    document.header = cal::CalibrationHeader::madeAt(clock.now());
    return document;
}

// A window that deletes itself when it closes, deleted with the test when
// a failed check ends the test first.
template <class W>
class SelfClosing {
public:
    // A null default lets a test fill the holder later with reset, as
    // closingAModifiedDocumentAsksToSave does in each of its branches.
    explicit SelfClosing(W* w = nullptr) : w_(w) {}
    // The QPointer is null once the window has deleted itself on close, so only a window that is
    // still alive is deleted here.
    ~SelfClosing() { delete w_.data(); }
    SelfClosing(const SelfClosing&) = delete;
    SelfClosing& operator=(const SelfClosing&) = delete;
    // Takes the window without deleting any window held before; it is called here only on an empty
    // holder.
    void reset(W* w) { w_ = w; }
    W* get() const { return w_; }
    W* operator->() const { return w_; }
    W& operator*() const { return *w_; }
    // Reads a destroyed window as a closed one, because the windows delete themselves when they
    // close unless WA_DeleteOnClose is turned off.
    bool closed() const { return w_.isNull(); }

private:
    // A guarded pointer, so a window destroyed by its own close leaves it null rather than
    // dangling.
    QPointer<W> w_;
};

// The key with its modifiers, to the window made active first (a message
// box closed may have left none active), as a person's keystroke.
void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    w->activateWindow();
    // When the wait fails, QVERIFY records the failure and returns from press only, without the
    // keystroke; the calling test goes on to its next checks.
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, key, modifiers);
}

// Builds the expected export bytes: each LF becomes CR LF and the result is encoded as UTF-8. For
// example, "A\nB" gives the bytes A, CR, LF, B.
QByteArray withCrLf(QString text) { return text.replace(u'\n', QStringLiteral("\r\n")).toUtf8(); }

} // namespace

class CalibrationSaveTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs a whole WQN calibration. Ctrl+S is ignored while the run holds changes. The first save
    // after completion asks for a name and adds .wqncal, and the next save writes to that file
    // without asking.
    void savedWqnCalibrationReadsBackTheSame() {
        Bench bench(onRig(hwu));
        MessageBoxes boxes;
        FileDialogs files;
        // The window deletes itself on close; SelfClosing still deletes it if a failed check ends
        // the test before Escape.
        SelfClosing<CcalWQNView> w(new CcalWQNView(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock));
        QVERIFY(connectWindow(*w));
        // The rig readings of 160 mg of dust in 10 litres give the final concentration of 16 that
        // the next check waits for.
        applyRig(*w->view().rigGroup());
        QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>(*w, "finalConcentration")->text(), QStringLiteral("16"), 5000);
        child<QPushButton>(*w, "calStart")->click();
        // While the calibration runs its thresholds are not the unit's own:
        // nothing saves them.
        QTRY_VERIFY_WITH_TIMEOUT(w->procedure().changesHeld(), 5000);
        // Ctrl+S while changesHeld is true must open no dialog; files.seen stays empty.
        press(w.get(), Qt::Key_S);
        QVERIFY(files.seen.empty());
        // runBound allows 90 s, enough for a whole calibration at the simulator's pace.
        QTRY_COMPARE_WITH_TIMEOUT(w->procedure().step(), int(cal::WqnCalibration::Completed), runBound);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen, QStringList{text(Str::CalibrationCompleted)}, 5000);

        // A new document asks for a name, which gets the calibration extension.
        const QString path = bench.env.path(QStringLiteral("calibrated"));
        files.answer(path);
        press(w.get(), Qt::Key_S);
        // Only one dialog, the one answered with the bare path; its default suffix turns that path
        // into path + .wqncal.
        QCOMPARE(files.seen.size(), std::size_t{1});
        QCOMPARE(files.seen[0].suffix, QStringLiteral("wqncal"));
        QCOMPARE(files.seen[0].filters, QStringList{text(Str::WqnCalibrationFiles)});
        const QString saved = path + QStringLiteral(".wqncal");
        const cal::WqnCalibrationDocument::Loaded loaded = cal::WqnCalibrationDocument::load(saved);
        QVERIFY2(loaded.document, qPrintable(loaded.error));
        const cal::WqnCalibrationDocument& made = w->procedure().document();
        QCOMPARE(loaded.document->header, made.header);
        QCOMPARE(loaded.document->header.serial_number_, qint32(unitSerial(bench)));
        // The header stores the date as an OLE date, and converting it back must give exactly the
        // fixed clock's time.
        QCOMPARE(cal::CalibrationHeader::fromOleDate(loaded.document->header.date_), bench.clock.now());
        QCOMPARE(cal::CalibrationFile::documentBytes(*loaded.document), cal::CalibrationFile::documentBytes(made));
        // Reads the unit record's ref bytes as Latin-1.
        QCOMPARE(QString::fromLatin1(loaded.document->unit.ref), QStringLiteral("CALIBRATED"));

        // Saved again to the same file without asking; saved, the window
        // closes without a question.
        QVERIFY(QFile::remove(saved));
        press(w.get(), Qt::Key_S);
        QCOMPARE(files.seen.size(), std::size_t{1});
        QVERIFY(cal::WqnCalibrationDocument::load(saved).document);
        // Escape closes the window without a question because the document is saved; the only box
        // seen is still the completion message.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(w.closed(), 5000);
        QCOMPARE(boxes.seen, QStringList{text(Str::CalibrationCompleted)});
    }

    // A file written by the document class is taken into the window. Ctrl+S then writes it back to
    // the same path without a dialog, and the bytes match the original file's bytes.
    void documentReadFromAFileSavesBackToIt() {
        Bench bench(onRig(hwu));
        MessageBoxes boxes;
        FileDialogs files;
        SelfClosing<CcalWQNView> w(new CcalWQNView(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock));
        QVERIFY(connectWindow(*w));
        // The unit's own calibration, as a file.
        cal::WqnCalibrationDocument file;
        cal::WqnCalibrationDocument::fileFieldsOnto(w->procedure().unit(), file.unit);
        // Dated 30 days before the fixed clock and carrying the unit's serial, so a save that
        // re-dated the document would change the bytes.
        file.header = cal::CalibrationHeader::madeAt(bench.clock.now().addDays(-30), qint32(unitSerial(bench)));
        const QString path = bench.env.path(QStringLiteral("unit.wqncal"));
        // save returns nullopt when it succeeds, and that is what this check asserts.
        QVERIFY(file.save(path) == std::nullopt);
        const QByteArray bytes = readAll(path);

        w->takeFile(path);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen, QStringList{text(Str::CalibrationFileWritten)}, 5000);
        // Gives the window time after its message box before the file is removed from under it.
        QTest::qWait(300);
        QVERIFY(QFile::remove(path));
        press(w.get(), Qt::Key_S);
        QVERIFY(files.seen.empty());
        QCOMPARE(readAll(path), bytes);
        // As the file holds it: closing asks nothing.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(w.closed(), 5000);
        // The only box is the CalibrationFileWritten message; closing asked no question.
        QCOMPARE(boxes.seen.size(), 1);
    }

    // Three rows: KVT3 and WQN with the file type the dialog offers, and WQN with the CSV type
    // chosen, so the written file ends in .csv.
    void exportDataWritesTheTextExportWithCrLf_data() {
        QTest::addColumn<bool>("wqn");
        QTest::addColumn<QString>("fileType"); // chosen in the dialog; empty: as offered
        QTest::addColumn<QString>("extension");
        QTest::newRow("KVT3") << false << QString() << QStringLiteral("kvtcal");
        QTest::newRow("WQN") << true << QString() << QStringLiteral("wqncal");
        QTest::newRow("WQN as CSV") << true << QStringLiteral("Excel/Spreadsheet File (*.csv)")
                                    << QStringLiteral("csv");
    }
    void exportDataWritesTheTextExportWithCrLf() {
        QFETCH(bool, wqn);
        QFETCH(QString, fileType);
        QFETCH(QString, extension);
        // The WQN window is paired with the HWU instrument and the KVT3 window with the portable
        // one.
        Bench bench(onRig(wqn ? hwu : portable));
        MessageBoxes boxes;
        FileDialogs files;
        // Both branches end in one unique_ptr owner. expected builds the export text from the
        // window's document at the moment it is called.
        std::unique_ptr<QDialog> window;
        std::function<QString()> expected;
        if (wqn) {
            auto* w = new CcalWQNView(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
            window.reset(w);
            QVERIFY(connectWindow(*w));
            expected = [&bench, w] {
                return datedByTheWindow(w->procedure().document(), bench.clock).exportText(bench.rig.record());
            };
        } else {
            auto* w = new CcalKVT3View(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
            window.reset(w);
            QVERIFY(connectWindow(*w));
            expected = [&bench, w] {
                return datedByTheWindow(w->procedure().document(), bench.clock)
                    .exportText(w->procedure().instrument(), bench.rig.record());
            };
        }
        // Keeps the window alive until the unique_ptr deletes it, so a close cannot destroy it
        // first and make that delete a second one.
        window->setAttribute(Qt::WA_DeleteOnClose, false);

        const QString path = bench.env.path(QStringLiteral("export"));
        // An empty fileType leaves the dialog on the filter it offers first.
        files.answer(path, fileType);
        press(window.get(), Qt::Key_E);
        // Called after the export, so expected() reads the document as the window holds it at that
        // point, dated as the window dates it.
        const QByteArray wanted = withCrLf(expected());
        QCOMPARE(files.seen.size(), std::size_t{1});
        const FileDialogs::Offer& offer = files.seen[0];
        QCOMPARE(offer.caption, QStringLiteral("Export Data"));
        // The calibration extension first, never ".kv2", which would import
        // as tests; a WQN export is named after the unit and the day.
        QCOMPARE(offer.filters.value(0), wqn ? QStringLiteral("WQN Calibration Data Files (*.wqncal)")
                                             : QStringLiteral("KVT Calibration Data Files (*.kvtcal)"));
        QCOMPARE(offer.filters.value(1), QStringLiteral("Excel/Spreadsheet File (*.csv)"));
        QVERIFY(!offer.filters.join(u';').contains(QStringLiteral("kv2")));
        // The WQN dialog proposes the unit's serial followed by the fixed clock's day. The KVT3
        // dialog proposes nothing, so its folder is selected and FileDialogs records an empty
        // name.
        const QString proposed = wqn ? QString::number(unitSerial(bench)) + QStringLiteral("-2026-03-05.wqncal")
                                     : QString();
        QCOMPARE(offer.proposed, proposed);

        // The bare name plus the extension of this row: export.csv in the CSV row, export.kvtcal
        // or export.wqncal in the others.
        const QByteArray written = readAll(path + u'.' + extension);
        QVERIFY(written.startsWith(wqn ? QByteArray("CALIBRATION RESULTS\r\n") : QByteArray("    KVT SETTINGS\r\n")));
        QCOMPARE(written, wanted);
        // A successful export shows no message box.
        QVERIFY(boxes.seen.isEmpty());
    }

    // A first Save As writes first.wqncal. Save As and then Export Data into a folder that does
    // not exist each report the failure and write nothing. A plain Save then still goes to
    // first.wqncal.
    void unwritablePathTellsAndLosesNothing() {
        Bench bench(onRig(hwu));
        MessageBoxes boxes;
        FileDialogs files;
        CcalWQNView w(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
        // The window lives on the stack, so deletion on close is turned off and only the stack
        // frame destroys it.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(connectWindow(w));
        const QString path = bench.env.path(QStringLiteral("first.wqncal"));
        files.answer(path);
        // Ctrl+Shift+S is Save As, which asks for a name whether or not the document already has a
        // file.
        press(&w, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        const QByteArray first = readAll(path);
        QVERIFY(!first.isEmpty());

        // Save As and Export Data into a folder that is not there: told, and
        // the window goes on with its document where it was.
        const QString blocked = bench.env.path(QStringLiteral("no such folder/calibration.wqncal"));
        files.answer(blocked);
        press(&w, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(boxes.seen.size(), 1);
        // Only the start of the message is fixed: the phrase, the path and a colon. The reason
        // that follows is not compared.
        QVERIFY2(boxes.seen[0].startsWith(QStringLiteral("Could not write the calibration file ") + blocked + u':'),
                 qPrintable(boxes.seen[0]));
        files.answer(blocked);
        press(&w, Qt::Key_E);
        QCOMPARE(boxes.seen.size(), 2);
        // The export failure message is the CalibrationExportNotWritten text, filled with the path
        // and the stream's failure text.
        QCOMPARE(boxes.seen[1], printfFormat(text(Str::CalibrationExportNotWritten),
                                             {blocked, QStringLiteral("ios_base::failbit set")}));
        QVERIFY(w.isVisible());
        QVERIFY(!QFile::exists(blocked));
        // The failed attempts left the first file untouched.
        QCOMPARE(readAll(path), first);

        QVERIFY(QFile::remove(path));
        press(&w, Qt::Key_S);
        // After the failures, Save needed no dialog: the three dialogs seen are the two Save As
        // dialogs and the one Export dialog.
        QCOMPARE(files.seen.size(), std::size_t{3});
        QCOMPARE(readAll(path), first);
    }

    // Each row gives how the window is closed, the answer to the save question, whether the Save
    // dialog gets a name, and whether the window should close and a file should be saved.
    void closingAModifiedDocumentAsksToSave_data() {
        QTest::addColumn<bool>("wqn");
        QTest::addColumn<int>("how"); // 0 Escape, 1 the window's close button, 2 File > Close
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("named"); // the Save dialog is answered with a name
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Cancel keeps the window") << true << 0 << QMessageBox::Cancel << false << false << false;
        QTest::newRow("No closes") << true << 1 << QMessageBox::No << false << true << false;
        QTest::newRow("Yes saves and closes") << true << 2 << QMessageBox::Yes << true << true << true;
        // Yes opens the Save dialog; with no name queued, FileDialogs cancels it and the window
        // stays.
        QTest::newRow("Yes, save cancelled, keeps the window")
            << true << 0 << QMessageBox::Yes << false << false << false;
        // The KVT3 window closes without a question, so its Cancel answer is never used.
        QTest::newRow("KVT3 closes without asking") << false << 0 << QMessageBox::Cancel << false << true << false;
    }
    void closingAModifiedDocumentAsksToSave() {
        QFETCH(bool, wqn);
        QFETCH(int, how);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, named);
        QFETCH(bool, closes);
        QFETCH(bool, saved);
        Bench bench(onRig(wqn ? hwu : portable));
        // Every question in this row gets answer; plain messages get OK.
        MessageBoxes boxes(answer);
        FileDialogs files;
        SelfClosing<QDialog> w;
        if (wqn) {
            auto* window = new CcalWQNView(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
            w.reset(window);
            QVERIFY(connectWindow(*window));
        } else {
            auto* window = new CcalKVT3View(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
            w.reset(window);
            QVERIFY(connectWindow(*window));
        }
        // Only the named Yes row saves. saved checks whether a loadable file now exists at this
        // path.
        const QString path = bench.env.path(QStringLiteral("closing.wqncal"));
        if (named)
            files.answer(path);

        switch (how) {
        case 0:
            QTest::keyClick(w.get(), Qt::Key_Escape);
            break;
        case 1:
            w->close();
            break;
        default:
            // File > Close, reached through the action named close.
            w->findChild<QAction*>(QStringLiteral("close"))->trigger();
            break;
        }
        // The QTRY waits for a close that should happen; the extra 200 ms then catches a window
        // that closes late where it should stay.
        QTRY_COMPARE_WITH_TIMEOUT(w.closed(), closes, 5000);
        QTest::qWait(200);
        QCOMPARE(w.closed(), closes);
        QCOMPARE(boxes.seen, wqn ? QStringList{saveQuestion(text(Str::WqnCalibrationTitle))} : QStringList());
        // A dialog opens only when the WQN window is answered Yes, whether or not a name is then
        // given.
        QCOMPARE(files.seen.size(), std::size_t(wqn && answer == QMessageBox::Yes ? 1 : 0));
        QCOMPARE(cal::WqnCalibrationDocument::load(path).document.has_value(), saved);
    }

    // Closing while a check holds the unit's settings: Yes stops the check and puts the settings
    // back. The save question's Yes then opens a dialog that FileDialogs cancels, since no name is
    // queued, so the window stays.
    void closingARunningProcedureAsksToStopThenToSave() {
        Bench bench(onRig(hwu));
        MessageBoxes boxes(QMessageBox::Yes);
        FileDialogs files;
        SelfClosing<CcalWQNView> w(new CcalWQNView(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock));
        QVERIFY(connectWindow(*w));
        // A snapshot of the writable registers, compared after the stop to show that the unit has
        // its own values again.
        const auto before = bench.settings();
        child<QPushButton>(*w, "checkClean")->click();
        // Waits until the check both holds changes and has written to the instrument, so that a
        // restore can be seen.
        QTRY_VERIFY_WITH_TIMEOUT(w->procedure().changesHeld() && bench.settings() != before, 5000);

        // Stop: yes; save: the dialog is cancelled. The window stays, the
        // check stopped and the unit has its own settings back.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        // The stop question comes before the save question, both while Escape is being handled.
        QCOMPARE(boxes.seen, (QStringList{text(Str::CalibrationStopOnClose), saveQuestion(text(Str::WqnCalibrationTitle))}));
        QCOMPARE(files.seen.size(), std::size_t{1});
        QVERIFY(!w.closed());
        QVERIFY(!w->procedure().changesHeld());
        QCOMPARE(bench.settings(), before);
        // The CalibrationStopped message can come after the close handling has returned, so it is
        // waited for.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen.size(), 3, 5000);
        QCOMPARE(boxes.seen[2], text(Str::CalibrationStopped));

        // Closed again: nothing runs, so only the save question.
        boxes.answerWith(QMessageBox::No);
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(w.closed(), 5000);
        // Exactly one new box, the save question; no stop question, since nothing runs.
        QCOMPARE(boxes.seen.size(), 4);
        QCOMPARE(boxes.seen[3], saveQuestion(text(Str::WqnCalibrationTitle)));
    }

    void programExitAsksEveryCalibrationWindowFirst() {
        // The main window closes its calibration windows before it goes, and
        // stays when one of them does.
        Bench bench(onRig(hwu));
        MessageBoxes boxes(QMessageBox::Yes);
        FileDialogs files;
        QWidget owner;
        // owner is given to the window, so that CcalView::closeWindowsOf(owner) finds it.
        SelfClosing<CcalWQNView> w(new CcalWQNView(bench.mb, bench.rig, bench.db, nullptr, &owner, bench.clock));
        QVERIFY(connectWindow(*w));
        const auto before = bench.settings();
        child<QPushButton>(*w, "measureNoise")->click();
        QTRY_VERIFY_WITH_TIMEOUT(w->procedure().changesHeld() && bench.settings() != before, 5000);

        // The noise measurement is stopped; the save of the document is
        // cancelled, which keeps the window and the program.
        QVERIFY(!CcalView::closeWindowsOf(owner));
        QCOMPARE(files.seen.size(), std::size_t{1});
        QCOMPARE(boxes.seen,
                 (QStringList{text(Str::CalibrationStopOnClose), saveQuestion(text(Str::WqnCalibrationTitle))}));
        QVERIFY(!w.closed() && w->isVisible());
        QCOMPARE(bench.settings(), before);

        boxes.answerWith(QMessageBox::No);
        // With No to the save question, every window closes and the call reports true.
        QVERIFY(CcalView::closeWindowsOf(owner));
        QTRY_VERIFY_WITH_TIMEOUT(w.closed(), 5000);
    }

    void kvt2WindowSavesExportsAndAsksToSave() {
        Bench bench(onRig(kvt2Counter));
        // Cancel answers the save question asked by the first Escape.
        MessageBoxes boxes(QMessageBox::Cancel);
        FileDialogs files;
        SelfClosing<CcalKVTView> w(new CcalKVTView(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock));
        QVERIFY(connectWindow(*w));

        // The counter read: closing asks, and Cancel keeps the window.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QCOMPARE(boxes.seen, QStringList{saveQuestion(text(Str::Kvt2CalibrationTitle))});
        QVERIFY(!w.closed() && w->isVisible());

        const QString path = bench.env.path(QStringLiteral("counter"));
        files.answer(path);
        // The first save asks for a name, gives it .kvtcal and offers only the KVT2 calibration
        // filter.
        press(w.get(), Qt::Key_S);
        QCOMPARE(files.seen.size(), std::size_t{1});
        QCOMPARE(files.seen[0].suffix, QStringLiteral("kvtcal"));
        QCOMPARE(files.seen[0].filters, QStringList{text(Str::Kvt2CalibrationFiles)});
        const cal::Kvt2CalibrationDocument::Loaded loaded =
            cal::Kvt2CalibrationDocument::load(path + QStringLiteral(".kvtcal"));
        QVERIFY2(loaded.document, qPrintable(loaded.error));
        // Dated as the window dates it, so it matches the saved file byte for byte.
        const cal::Kvt2CalibrationDocument made = datedByTheWindow(w->procedure().document(), bench.clock);
        QCOMPARE(cal::CalibrationFile::documentBytes(*loaded.document), cal::CalibrationFile::documentBytes(made));
        // The saved settings carry the serial number the counter holds.
        QCOMPARE(std::int64_t(loaded.document->settings.set.serial_number), unitSerial(bench));

        // The export proposes the calibration extension, never ".kv2".
        const QString exported = bench.env.path(QStringLiteral("counter-data"));
        files.answer(exported);
        press(w.get(), Qt::Key_E);
        // The expected export comes from the same dated document, with the rig record, and has CR
        // LF line ends.
        const QByteArray wanted = withCrLf(made.exportText(bench.rig.record()));
        QCOMPARE(files.seen.size(), std::size_t{2});
        QCOMPARE(files.seen[1].filters.value(0), QStringLiteral("KVT Calibration Data Files (*.kvtcal)"));
        QCOMPARE(files.seen[1].suffix, QStringLiteral("kvtcal"));
        // The KVT2 dialog proposes no file name, unlike the WQN one.
        QCOMPARE(files.seen[1].proposed, QString());
        QCOMPARE(readAll(exported + QStringLiteral(".kvtcal")), wanted);

        // Saved: closing asks nothing more.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(w.closed(), 5000);
        // No box was added after the first question.
        QCOMPARE(boxes.seen.size(), 1);
    }

    // The file carries values the counter does not keep: pump currents, laser powers and the
    // record's spare text. Saving it back after takeFile must keep them all.
    void kvt2FileSavedBackKeepsWhatTheCounterDoesNotHold() {
        Bench bench(onRig(kvt2Counter));
        MessageBoxes boxes;
        FileDialogs files;
        SelfClosing<CcalKVTView> w(new CcalKVTView(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock));
        QVERIFY(connectWindow(*w));
        // The counter's own calibration, with the values a calibration
        // measured and the record's text of its own.
        cal::Kvt2CalibrationDocument file;
        file.header = cal::CalibrationHeader::madeAt(bench.clock.now().addDays(-30));
        // The counter's own settings paired with a text that the record keeps only in the file.
        file.settings = {w->procedure().counter().set, "spare text"};
        file.pump_current_sampling = 410;
        file.pump_current_emptying = 520;
        file.spot_laser_power = 3.5;
        file.line_laser_power = 4.25;
        const QString path = bench.env.path(QStringLiteral("counter.kvtcal"));
        QVERIFY(file.save(path) == std::nullopt);

        w->takeFile(path);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen, QStringList{text(Str::CalibrationFileWritten)}, 5000);
        QVERIFY(QFile::remove(path));
        press(w.get(), Qt::Key_S);
        // The document came from a file, so Ctrl+S writes back to it without a dialog.
        QVERIFY(files.seen.empty());
        const cal::Kvt2CalibrationDocument::Loaded saved = cal::Kvt2CalibrationDocument::load(path);
        QVERIFY2(saved.document, qPrintable(saved.error));
        QCOMPARE(saved.document->header, file.header);
        QCOMPARE(saved.document->settings.unnamedText, std::string("spare text"));
        // The pump currents come back as doubles equal to the integers that were set.
        QCOMPARE(saved.document->pump_current_sampling, 410.0);
        QCOMPARE(saved.document->pump_current_emptying, 520.0);
        QCOMPARE(saved.document->spot_laser_power, 3.5);
        QCOMPARE(saved.document->line_laser_power, 4.25);
    }

    // The FOJ window has a save action but no exportData action, so Ctrl+E opens no dialog.
    void fojWindowSavesAndHasNoExport() {
        Bench bench(onRig(foj2Counter));
        MessageBoxes boxes(QMessageBox::Cancel);
        FileDialogs files;
        SelfClosing<CcalFOJView> w(new CcalFOJView(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock));
        QVERIFY(connectWindow(*w));
        QVERIFY(w->findChild<QAction*>(QStringLiteral("save")));
        QVERIFY(!w->findChild<QAction*>(QStringLiteral("exportData")));
        press(w.get(), Qt::Key_E);
        QVERIFY(files.seen.empty());

        const QString path = bench.env.path(QStringLiteral("foj"));
        files.answer(path);
        press(w.get(), Qt::Key_S);
        QCOMPARE(files.seen.size(), std::size_t{1});
        // A new FOJ document gets the .fojcal suffix and only the FOJ calibration filter.
        QCOMPARE(files.seen[0].suffix, QStringLiteral("fojcal"));
        QCOMPARE(files.seen[0].filters, QStringList{text(Str::FojCalibrationFiles)});
        const cal::FojCalibrationDocument::Loaded loaded = cal::FojCalibrationDocument::load(path + QStringLiteral(".fojcal"));
        QVERIFY2(loaded.document, qPrintable(loaded.error));
        const cal::FojCalibrationDocument made = datedByTheWindow(w->procedure().document(), bench.clock);
        QCOMPARE(cal::CalibrationFile::documentBytes(*loaded.document), cal::CalibrationFile::documentBytes(made));
        // The serial in the saved settings is the one the instrument holds.
        QCOMPARE(std::int64_t(loaded.document->settings.set.serial_number), unitSerial(bench));

        // Saved: closing asks nothing; nothing was asked before either.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(w.closed(), 5000);
        // The Cancel answer is never used, since no question comes.
        QVERIFY(boxes.seen.isEmpty());
    }

    void fileMenuOffersItsCommands_data() {
        QTest::addColumn<bool>("wqn");
        QTest::newRow("KVT3") << false;
        QTest::newRow("WQN") << true;
    }
    // The File menu lists Save, Save As, Export Data and Close with these shortcuts, all enabled,
    // for KVT3 and WQN.
    void fileMenuOffersItsCommands() {
        QFETCH(bool, wqn);
        Bench bench(onRig(wqn ? hwu : portable));
        std::unique_ptr<QDialog> window;
        if (wqn) {
            auto* w = new CcalWQNView(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
            window.reset(w);
            QVERIFY(connectWindow(*w));
        } else {
            auto* w = new CcalKVT3View(bench.mb, bench.rig, bench.db, nullptr, nullptr, bench.clock);
            window.reset(w);
            QVERIFY(connectWindow(*w));
        }
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* menu = window->findChild<QMenu*>(QStringLiteral("fileMenu"));
        QVERIFY(menu);
        QStringList shown;
        // Each action that is not a separator becomes text|shortcut|enabled, for example
        // "&Save|Ctrl+S|1". Close has no shortcut, so its middle field is empty.
        for (const QAction* a : menu->actions()) {
            if (!a->isSeparator())
                shown << a->text() + u'|' + a->shortcut().toString() + u'|' + (a->isEnabled() ? u'1' : u'0');
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("&Save|Ctrl+S|1"), QStringLiteral("Save &As...|Ctrl+Shift+S|1"),
                                     QStringLiteral("&Export Data...|Ctrl+E|1"), QStringLiteral("&Close||1")}));
        // With the menu open, the whole screen (the menu is a window of its own).
        const QByteArray dir = qgetenv("CORVANE_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            bool grabbed = false;
            // Set before the menu opens, so the grab runs from the event loop once the menu is
            // shown; closing the menu afterwards lets the test finish.
            QTimer::singleShot(300, [&] {
                QGuiApplication::primaryScreen()->grabWindow(0).save(
                    QString::fromLocal8Bit(dir) + QStringLiteral("/calibration-")
                    + (wqn ? QStringLiteral("wqn") : QStringLiteral("kvt3")) + QStringLiteral("-file-menu.png"));
                menu->close();
                grabbed = true;
            });
            // Opens the File menu by making its action the active one in the menu bar.
            window->findChild<QMenuBar*>(QStringLiteral("calibrationMenu"))->setActiveAction(menu->menuAction());
            // Waits until the timer has grabbed the screen and closed the menu.
            QTRY_VERIFY_WITH_TIMEOUT(grabbed, 5000);
        }
    }
};

// Creates the application and runs every private slot as a test, with each _data slot supplying
// its rows.
QTEST_MAIN(CalibrationSaveTest)
#include "CalibrationSaveTest.moc"
