#pragma once
// The start-up splash: the program's name on a plain card, shown over the
// main window when it appears and for three seconds after; a key press or a
// click anywhere in the program hides it at once.

#include <QSplashScreen>

namespace corvane::gui {

class SplashWnd : public QSplashScreen {
    Q_OBJECT
public:
    // Shows a splash over `mainWindow`; it destroys itself when it goes.
    static SplashWnd* showOver(QWidget* mainWindow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SplashWnd(QWidget* mainWindow);
    void dismiss();

    QWidget* mainWindow_;
};

} // namespace corvane::gui
