/*
 * Puts the database steps' questions and messages in message boxes and file dialogs parented to
 * one widget. Opening, making or reaching a server database each return a path or URL, or nothing
 * when cancelled.
 */
#include "app/GuiDatabaseUi.h"

#include "app/FileFilter.h"
#include "app/ServerDatabaseDialog.h"
#include "settings/AppPaths.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabaseLocator.h"
#include "text/Str.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace corvane::gui {

void GuiDatabaseUi::showError(const QString& text) {
    QMessageBox::critical(parent_, builtinText(Str::ApplicationTitle), text);
}

void GuiDatabaseUi::showInformation(const QString& text) {
    QMessageBox::information(parent_, builtinText(Str::ApplicationTitle), text);
}

bool GuiDatabaseUi::confirm(const QString& question) {
    return QMessageBox::question(parent_, builtinText(Str::ApplicationTitle), question,
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

std::optional<QString> GuiDatabaseUi::chooseDatabase() {
    const QString path = QFileDialog::getOpenFileName(parent_, QObject::tr("Locate Test Database"),
                                                      AppPaths::userDataDir(),
                                                      dialogFilter(builtinText(Str::DatabaseFileFilter)));
    // An empty path from the file dialog means it was cancelled.
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

std::optional<QString> GuiDatabaseUi::makeDatabase() {
    const QString path = QFileDialog::getSaveFileName(
        parent_, QObject::tr("New Test Database"),
        AppPaths::userDataDir() + u'/' + TestDatabaseLocator::defaultFileName(),
        dialogFilter(builtinText(Str::DatabaseFileFilter)));
    if (path.isEmpty())
        return std::nullopt;
    // When creating the file fails, the reason is shown here and no path is returned, so callers
    // only have to handle the empty case.
    try {
        createTestDatabase(path);
        return path;
    } catch (const DatabaseError& e) {
        showError(e.text());
        return std::nullopt;
    }
}

std::optional<QString> GuiDatabaseUi::locateDatabase() {
    // Cancelling a file dialog, or failing to make a database, returns to this question instead of
    // ending it. Only an answer other than the three buttons, Cancel included, returns nothing.
    for (;;) {
        QMessageBox box(QMessageBox::Question, builtinText(Str::ApplicationTitle),
                        QObject::tr("Open an existing test database, or make a new, empty one?"),
                        QMessageBox::Cancel, parent_);
        QPushButton* open = box.addButton(QObject::tr("&Open Database..."), QMessageBox::AcceptRole);
        QPushButton* make = box.addButton(QObject::tr("&New Database..."), QMessageBox::ActionRole);
        QPushButton* server = box.addButton(QObject::tr("&Server Database..."), QMessageBox::ActionRole);
        box.setDefaultButton(open);
        box.exec();
        if (box.clickedButton() == open) {
            if (auto path = chooseDatabase())
                return path;
        } else if (box.clickedButton() == server) {
            if (auto url = ServerDatabaseDialog::ask(parent_))
                return url;
        } else if (box.clickedButton() == make) {
            if (auto path = makeDatabase())
                return path;
        } else {
            return std::nullopt;
        }
    }
}

} // namespace corvane::gui
