/*
 * Checks that the main window is shown and exposed, is titled Corvane-View, has an MDI area as its
 * central widget, and accepts a close.
 */
#include "app/MainWindow.h"

#include <QApplication>
#include <QMdiArea>
#include <QTest>

class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensAndClosesCleanly() {
        corvane::gui::MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Corvane-View"));
        QVERIFY(qobject_cast<QMdiArea*>(w.centralWidget()) != nullptr);
        QVERIFY(w.close());
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
