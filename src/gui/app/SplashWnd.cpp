/*
 * Shows a start-up splash card over the main window. The card is painted in code rather than
 * loaded. showOver() creates the splash, centres it and starts a three-second timer. A filter on
 * the whole application watches for the first key or mouse press. The timer and that press both
 * end in dismiss(), which closes the splash so that it deletes itself, then gives focus back to
 * the main window.
 */
#include "app/SplashWnd.h"

#include "text/Str.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace corvane::gui {

namespace {

// The card is drawn in device pixels at the primary screen's ratio, so it stays sharp on
// high-density screens; without a screen it uses a ratio of 1.
QPixmap card() {
    const qreal ratio = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(480, 240) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(QColor(32, 58, 94));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::white);
    QFont title(QStringLiteral("Liberation Sans"), 30, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(0, 60, 480, 60), Qt::AlignCenter, builtinText(Str::ApplicationTitle));
    p.setFont(QFont(QStringLiteral("Liberation Sans"), 12));
    p.drawText(QRect(0, 130, 480, 30), Qt::AlignCenter, builtinText(Str::CompanyKey));
    return pixmap;
}

} // namespace

// Closing deletes the splash, and the filter on qApp sees events sent to any object in the
// program.
SplashWnd::SplashWnd(QWidget* mainWindow) : QSplashScreen(card()), mainWindow_(mainWindow) {
    setAttribute(Qt::WA_DeleteOnClose);
    qApp->installEventFilter(this);
}

SplashWnd* SplashWnd::showOver(QWidget* mainWindow) {
    auto* splash = new SplashWnd(mainWindow);
    // The splash's centre is put on the main window's centre.
    if (mainWindow)
        splash->move(mainWindow->geometry().center() - splash->rect().center());
    splash->show();
    splash->raise();
    // The timer is tied to the splash, so it does not fire once the splash has been destroyed.
    QTimer::singleShot(3000, splash, &SplashWnd::dismiss);
    return splash;
}

void SplashWnd::dismiss() {
    // The filter comes off first, so later presses stop queuing more dismissals.
    qApp->removeEventFilter(this);
    close();
    if (mainWindow_)
        mainWindow_->activateWindow();
}

bool SplashWnd::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        // The splash only hides; the key or click still does its work.
        QTimer::singleShot(0, this, &SplashWnd::dismiss);
        break;
    default:
        break;
    }
    return QSplashScreen::eventFilter(watched, event);
}

} // namespace corvane::gui
