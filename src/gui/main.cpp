#include "app/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    corvane::gui::MainWindow window;
    window.show();
    return app.exec();
}
