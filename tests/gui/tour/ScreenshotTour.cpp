// corvane_screenshot_tour OUTDIR [ICON-THEME]: starts the program as
// configured by the environment (settings home, database) and saves
// pictures of the splash, the main window with its list, an open filter box,
// a filtered list, the date picker, the details form, the field chooser, the views without
// document tabs, the About box, the print preview, the trend graph pane, the
// size-distribution pane with a reference band, the graph properties window,
// the trend graph's print preview, the four report sheets and the
// reference systems, then the progress windows of a PDF
// export, an export, an import, a delete of half of the tests and a
// compaction, each as it shows (a list of a few hundred tests ends before
// they would; one of 200,000 shows them all). With ICON-THEME the
// desktop's icon theme is that one (none otherwise). Run by
// tools/screenshots.sh under Xvfb.

#include "app/App.h"
#include "frame/CMDISplitterFrame.h"
#include "frame/CMainFrame.h"
#include "viewdoc/CKVTDoc.h"
#include "views/CKVTRecordDlg.h"
#include "app/SplashWnd.h"
#include "views/CKVTGraphPropertiesDialog.h"
#include "views/CKVTGraphView.h"
#include "views/CKVTView.h"
#include "views/PrintPreviewDlg.h"
#include "views/FieldChooserDlg.h"
#include "views/FilterComboBox.h"
#include "views/ListPreviewDlg.h"
#include "views/TestListModel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMdiArea>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace corvane::gui;

namespace {

bool shoot(const QString& dir, const char* name) {
    QTest::qWait(400);
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
    const QString path = QDir(dir).filePath(QLatin1String(name) + QStringLiteral(".png"));
    const bool ok = picture.save(path);
    std::fprintf(stderr, "%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: corvane_screenshot_tour OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QIcon::setThemeName(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    App app;
    if (!app.InitInstance({QStringLiteral("/nosplash")}))
        return 1;
    CMainFrame* main = app.mainFrame();
    main->move(0, 0);
    SplashWnd* splash = SplashWnd::showOver(main);
    bool ok = shoot(out, "splash");
    splash->close();
    CMDISplitterFrame* frame = main->activeFrame();
    if (!frame)
        return 1;
    CKVTView* view = frame->view();
    view->table()->setCurrentIndex(view->model()->index(3, 1));
    ok = shoot(out, "main-window") && ok;

    const int machine = view->model()->columnPositions().indexOf(frame->doc().fieldPosition(QStringLiteral("Machine")));
    FilterComboBox* box = view->filterBox(CKVTView::EqualsRow, machine);
    box->showPopup();
    ok = shoot(out, "filter-box-open") && ok;
    box->hidePopup();
    box->setCurrentIndex(box->findText(view->model()->cellText(3, machine)));
    Q_EMIT box->activated(box->currentIndex());
    ok = shoot(out, "filtered-list") && ok;
    box->setCurrentIndex(0);
    Q_EMIT box->activated(0);

    const int date = view->model()->columnPositions().indexOf(frame->doc().fieldPosition(QStringLiteral("DateTime")));
    FilterComboBox* from = view->filterBox(CKVTView::FromRow, date);
    from->lineEdit()->findChild<QAction*>(QStringLiteral("pickDate"))->trigger();
    ok = shoot(out, "date-picker") && ok;
    from->findChild<QWidget*>(QStringLiteral("datePicker"))->close();

    frame->OnDetails();
    frame->details()->move(300, 120);
    ok = shoot(out, "details-form") && ok;
    frame->details()->close();

    FieldChooserDlg chooser(app);
    chooser.move(200, 150);
    chooser.show();
    ok = shoot(out, "field-chooser") && ok;
    chooser.close();

    main->newDocument();
    main->setUseDocumentTabs(false);
    ok = shoot(out, "without-tabs") && ok;
    main->setUseDocumentTabs(true);

    QTimer::singleShot(0, [&] {
        ok = shoot(out, "about") && ok;
        QApplication::activeModalWidget()->close();
    });
    app.OnAppAbout();

    ListPreviewDlg preview(frame->doc(), *view->model(), app.printer().pageLayout());
    preview.move(60, 30);
    preview.show();
    ok = shoot(out, "print-preview") && ok;
    preview.close();

    // The graphs of the first view: the trend of the listed tests, then the
    // size distribution of a test tied to a reference system.
    main->mdiArea()->setActiveSubWindow(main->mdiArea()->subWindowList().front());
    main->action(QStringLiteral("trendGraph"))->trigger();
    ok = shoot(out, "trend-graph") && ok;
    main->action(QStringLiteral("threeD"))->trigger();
    main->action(QStringLiteral("barChart"))->trigger();
    ok = shoot(out, "trend-graph-3d-bars") && ok;
    main->action(QStringLiteral("barChart"))->trigger();
    main->action(QStringLiteral("threeD"))->trigger();

    frame->OnGraphProperties();
    frame->graphProperties()->move(250, 120);
    ok = shoot(out, "graph-properties") && ok;
    frame->graphProperties()->close();

    PrintPreviewDlg graphPreview(app.printer(), [frame](QPrinter* printer) { frame->trendGraph()->print(*printer, true); });
    graphPreview.move(60, 30);
    graphPreview.show();
    ok = shoot(out, "trend-graph-print-preview") && ok;
    graphPreview.close();

    const QString current = QString::number(frame->doc().idAt(0));
    app.database.exec(QStringLiteral("UPDATE Log SET ReferenceID = 3 WHERE ID = ?"), {frame->doc().idAt(0)});
    frame->doc().set_current_test(current);
    main->action(QStringLiteral("sizeDistribution"))->trigger();
    ok = shoot(out, "size-distribution") && ok;
    // The report sheets of that test and the reference systems.
    for (int sheet = 1; sheet <= 4; ++sheet) {
        main->action(QStringLiteral("report%1").arg(sheet))->trigger();
        ok = shoot(out, QStringLiteral("report-sheet-%1").arg(sheet).toLatin1().constData()) && ok;
    }
    main->action(QStringLiteral("editReferenceData"))->trigger();
    ok = shoot(out, "reference-systems") && ok;
    main->action(QStringLiteral("editReferenceData"))->trigger();
    // Runs `run`, answering its questions Ok, and takes a picture of the
    // progress window `dialogName` when it shows (with `counting`, once its
    // bar counts); with `cancel` it then presses Cancel.
    const auto whileRunning = [&](const char* name, const char* dialogName, bool counting, bool cancel,
                                  const std::function<void()>& run) {
        bool shot = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                if (QAbstractButton* button = box->button(QMessageBox::Ok))
                    button->click();
                return;
            }
            auto* dialog = main->findChild<QProgressDialog*>(QLatin1String(dialogName));
            if (shot || !dialog || !dialog->isVisible() || (counting && dialog->value() <= 0))
                return;
            shot = true;
            ok = shoot(out, name) && ok;
            if (auto* button = dialog->findChild<QPushButton*>(); cancel && button)
                button->click();
        });
        watch.start(50);
        run();
        if (!shot)
            std::fprintf(stderr, "%s: ended before its progress window showed\n", name);
    };
    // On the document on the screen.
    CKVTView* shown = main->activeFrame()->view();
    const QString pdf = QDir(out).filePath(QStringLiteral("list.pdf"));
    whileRunning("progress-pdf", "printProgress", true, true, [&] { shown->printToPdf(pdf); });
    const QString exported = QDir(out).filePath(QStringLiteral("tests.kv2"));
    whileRunning("progress-export", "longOperation", true, false, [&] { shown->exportTo(exported); });
    whileRunning("progress-import", "longOperation", true, true, [&] { shown->importFrom(exported); });
    ok = shoot(out, "import-stopped") && ok;
    QFile::remove(exported);
    // Half of the tests go, and the compaction gives back their space.
    const int rows = shown->model()->rowCount();
    shown->table()->selectionModel()->select(
        QItemSelection(shown->model()->index(0, 0), shown->model()->index(rows / 2, 0)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    whileRunning("progress-delete", "longOperation", true, false, [&] { shown->deleteSelected(false); });
    whileRunning("progress-compact", "longOperation", false, false, [&] { app.OnCompactDatabase(); });
    ok = shoot(out, "after-long-operations") && ok;

    main->close();
    app.ExitInstance();
    return ok ? 0 : 1;
}
