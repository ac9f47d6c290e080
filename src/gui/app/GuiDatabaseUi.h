#pragma once
// The database steps' questions and messages as message boxes, and the
// locate dialog, which also offers to make a new, empty database.

#include "testdb/DatabaseUi.h"

class QWidget;

namespace corvane::gui {

class GuiDatabaseUi : public DatabaseUi {
public:
    explicit GuiDatabaseUi(QWidget* parent = nullptr) : parent_(parent) {}
    void showError(const QString& text) override;
    void showInformation(const QString& text) override;
    bool confirm(const QString& question) override;
    std::optional<QString> locateDatabase() override;

    // The file dialogs of the locate question, also behind File > Open
    // Database and New Database. makeDatabase creates the chosen file from
    // the template; none when cancelled or when it could not be made (the
    // reason was shown).
    std::optional<QString> chooseDatabase();
    std::optional<QString> makeDatabase();

private:
    QWidget* parent_;
};

} // namespace corvane::gui
