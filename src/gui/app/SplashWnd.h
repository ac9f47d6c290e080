#pragma once
// The start-up splash: the program's name on a plain card, shown while the
// program starts and for three seconds after the main window appears; a
// click or key press hides it at once.

#include <QSplashScreen>

#include <memory>

namespace corvane::gui {

class SplashWnd : public QSplashScreen {
    Q_OBJECT
public:
    SplashWnd();
    // Keeps the splash for 3000 ms over `mainWindow`, then destroys it.
    static void hideAfterDelay(std::unique_ptr<SplashWnd> splash, QWidget* mainWindow);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace corvane::gui
