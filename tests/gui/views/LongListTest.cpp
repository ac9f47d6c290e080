// A list of thousands of tests: printing says how many pages before it
// starts, shows its progress and stops at Cancel.

#include "TestEnvironment.h"
#include "app/App.h"
#include "frame/CMDISplitterFrame.h"
#include "frame/CMainFrame.h"
#include "settings/AppSettings.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/SampleTests.h"
#include "views/CKVTView.h"
#include "views/ListPreviewDlg.h"
#include "views/TestListModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTest>
#include <QTimer>

using namespace corvane;
using namespace corvane::gui;

class LongListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void aLongPrintAsksFirst();
    void cancelStopsALongPrint();
    void previewPaintsOnlyThePagesShown();
    void cleanupTestCase();

private:
    CKVTView* view() const { return app->mainFrame()->activeFrame()->view(); }

    std::unique_ptr<test::TestEnvironment> env;
    std::unique_ptr<App> app;
};

void LongListTest::initTestCase() {
    env = std::make_unique<test::TestEnvironment>();
    const QString path = env->path(QStringLiteral("db5.sqlite"));
    createTestDatabase(path);
    {
        TestDatabase db;
        db.open(path);
        SampleTests::add(db, 5100);
    }
    AppSettings settings;
    QVERIFY(settings.machine().write_text(SettingName::Database, path));
    app = std::make_unique<App>();
    QVERIFY(app->InitInstance({QStringLiteral("/nosplash")}));
    QCOMPARE(view()->model()->rowCount(), 5100);
}

void LongListTest::aLongPrintAsksFirst() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    // 50 rows a page upright: 102 pages print without a question.
    QStringList asked;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked << box->text();
            box->button(QMessageBox::No)->click();
        }
    });
    answer.start(20);
    QVERIFY(view()->confirmPageCount(printer));
    QCOMPARE(asked, QStringList());
    // 25 rows a page on its side: 204 pages, and the person is asked.
    printer.setPageOrientation(QPageLayout::Landscape);
    QVERIFY(!view()->confirmPageCount(printer));
    QCOMPARE(asked, QStringList{QStringLiteral("The list takes 204 pages. Print all of them?")});
}

void LongListTest::cancelStopsALongPrint() {
    const QString pdf = env->path(QStringLiteral("long.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setOutputFileName(pdf);
    // Cancel as soon as the progress shows the second page.
    QTimer cancel;
    int shownMaximum = 0;
    connect(&cancel, &QTimer::timeout, this, [&] {
        if (auto* progress = view()->findChild<QProgressDialog*>(QStringLiteral("printProgress"))) {
            shownMaximum = progress->maximum();
            if (progress->value() >= 2)
                progress->cancel();
        }
    });
    cancel.start(0);
    const int pages = view()->print(printer);
    cancel.stop();
    QCOMPARE(shownMaximum, 102);
    QVERIFY2(pages >= 2 && pages < 102, qPrintable(QString::number(pages)));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), qsizetype(pages));
}

void LongListTest::previewPaintsOnlyThePagesShown() {
    QPageLayout layout = app->printer().pageLayout();
    layout.setOrientation(QPageLayout::Portrait);
    ListPreviewDlg preview(app->mainFrame()->activeFrame()->doc(), *view()->model(), layout);
    QCOMPARE(preview.pageCount(), 102);
    QCOMPARE(preview.shownPage(), 0);
    const auto inked = [](const QImage& image) {
        int dark = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return dark;
    };
    QVERIFY(inked(preview.picture()) > 500);
    // Next goes on by one page; the last page is painted when it is asked for.
    preview.findChild<QToolButton*>(QStringLiteral("nextPage"))->click();
    QCOMPARE(preview.shownPage(), 1);
    auto* number = preview.findChild<QSpinBox*>(QStringLiteral("pageNumber"));
    QCOMPARE(number->maximum(), 102);
    number->setValue(102);
    QCOMPARE(preview.shownPage(), 101);
    QVERIFY(inked(preview.picture()) > 500);
    // Print... ends the preview for the print command.
    QTimer::singleShot(0, &preview, [&preview] { preview.findChild<QPushButton*>(QStringLiteral("printButton"))->click(); });
    QCOMPARE(preview.exec(), int(QDialog::Accepted));
}

void LongListTest::cleanupTestCase() {
    app->mainFrame()->close();
    app->ExitInstance();
    app.reset();
    env.reset();
}

QTEST_MAIN(LongListTest)
#include "LongListTest.moc"
