// corvane_screenshot_tour OUTDIR: starts the program as configured by the
// environment (settings home, database) and saves pictures of the main
// window with its list, an open filter box, the details form and the print
// preview. Run by tools/screenshots.sh under Xvfb.

#include "app/App.h"
#include "frame/CMDISplitterFrame.h"
#include "frame/CMainFrame.h"
#include "viewdoc/CKVTDoc.h"
#include "views/CKVTRecordDlg.h"
#include "views/CKVTView.h"
#include "views/FilterComboBox.h"
#include "views/ListPrinter.h"
#include "views/TestListModel.h"

#include <QApplication>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <cstdio>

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
    App app;
    if (!app.InitInstance({QStringLiteral("/nosplash")}))
        return 1;
    CMainFrame* main = app.mainFrame();
    main->move(0, 0);
    CMDISplitterFrame* frame = main->activeFrame();
    if (!frame)
        return 1;
    CKVTView* view = frame->view();
    view->table()->setCurrentIndex(view->model()->index(3, 1));
    bool ok = shoot(out, "main-window");

    const int machine = view->model()->columnPositions().indexOf(frame->doc().fieldPosition(QStringLiteral("Machine")));
    FilterComboBox* box = view->filterBox(CKVTView::EqualsRow, machine);
    box->showPopup();
    ok = shoot(out, "filter-box-open") && ok;
    box->hidePopup();

    frame->OnDetails();
    frame->details()->move(300, 120);
    ok = shoot(out, "details-form") && ok;
    frame->details()->close();

    QPrintPreviewDialog preview(&app.printer());
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, view,
                     [view](QPrinter* printer) { view->print(*printer, true); });
    preview.resize(1100, 900);
    preview.move(60, 30);
    preview.show();
    ok = shoot(out, "print-preview") && ok;
    preview.close();

    main->close();
    app.ExitInstance();
    return ok ? 0 : 1;
}
