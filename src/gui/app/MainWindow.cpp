/*
 * Sets up the main window: the program's title, an MDI area that holds the child windows, and its
 * first size.
 */
#include "app/MainWindow.h"

#include "text/Str.h"

#include <QMdiArea>

namespace corvane::gui {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(builtinText(Str::ApplicationTitle));
    setCentralWidget(new QMdiArea(this));
    resize(1280, 960);
}

} // namespace corvane::gui
