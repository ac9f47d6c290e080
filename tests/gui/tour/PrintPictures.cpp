// corvane_print_pictures OUTDIR [TEST-ID]: starts the program as configured
// by the environment (settings home, database), without a display, and
// prints what a laboratory hands out into PDF files as they would go on
// paper: the test list (list.pdf), the trend graph of the listed tests
// (trend.pdf) and the three-page laboratory report of test TEST-ID, or of
// the newest test (report.pdf), printed from the size-distribution pane.
// Run by tools/report_pictures.sh, which turns the pages into pictures.

#include "app/App.h"
#include "frame/CMDISplitterFrame.h"
#include "frame/CMainFrame.h"
#include "viewdoc/CKVTDoc.h"
#include "views/CKVTGraphReportView.h"
#include "views/CKVTGraphView.h"
#include "views/CKVTView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>

#include <cstdio>

using namespace corvane::gui;

namespace {

// A printer that writes `name` in `dir` on the paper the user set up.
void toPdf(QPrinter& printer, const QPrinter& setUp, const QString& dir, const char* name) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageLayout(setUp.pageLayout());
    printer.setOutputFileName(QDir(dir).filePath(QLatin1String(name)));
}

bool report(bool ok, const QString& dir, const char* name) {
    std::fprintf(stderr, "%s %s\n", ok ? "printed" : "FAILED", qPrintable(QDir(dir).filePath(QLatin1String(name))));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: corvane_print_pictures OUTDIR [TEST-ID]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    App app;
    if (!app.InitInstance({QStringLiteral("/nosplash")}))
        return 1;
    CMainFrame* main = app.mainFrame();
    CMDISplitterFrame* frame = main->activeFrame();
    if (!frame)
        return 1;

    bool ok = report(frame->view()->printToPdf(QDir(out).filePath(QStringLiteral("list.pdf"))), out, "list.pdf");

    main->action(QStringLiteral("trendGraph"))->trigger();
    QPrinter trend(QPrinter::HighResolution);
    toPdf(trend, app.printer(), out, "trend.pdf");
    frame->trendGraph()->print(trend, false);
    ok = report(QFileInfo(trend.outputFileName()).size() > 0, out, "trend.pdf") && ok;

    if (argc > 2 && !frame->doc().set_current_test(QString::fromLocal8Bit(argv[2]))) {
        report(false, out, "report.pdf");
        return 1;
    }
    main->action(QStringLiteral("sizeDistribution"))->trigger();
    QPrinter laboratory(QPrinter::HighResolution);
    toPdf(laboratory, app.printer(), out, "report.pdf");
    ok = report(frame->sizeDistribution()->print(laboratory, true), out, "report.pdf") && ok;

    main->close();
    app.ExitInstance();
    return ok ? 0 : 1;
}
