#include "app/SplashWnd.h"

#include "text/Str.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace corvane::gui {

namespace {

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

SplashWnd::SplashWnd() : QSplashScreen(card()) { show(); }

void SplashWnd::hideAfterDelay(std::unique_ptr<SplashWnd> splash, QWidget* mainWindow) {
    SplashWnd* s = splash.release();
    s->show();
    s->raise();
    QTimer::singleShot(3000, s, [s, mainWindow] {
        s->close();
        s->deleteLater();
        if (mainWindow)
            mainWindow->activateWindow();
    });
}

void SplashWnd::keyPressEvent(QKeyEvent* event) {
    event->accept();
    close();
}

} // namespace corvane::gui
