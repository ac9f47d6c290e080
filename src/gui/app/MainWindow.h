/*
 * Declares the main window, whose constructor builds it.
 */
#pragma once

#include <QMainWindow>

namespace corvane::gui {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace corvane::gui
