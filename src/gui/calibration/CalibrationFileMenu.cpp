/*
 * Builds a calibration window's File menu and carries out its commands. It uses the procedure to
 * decide what may be saved or exported. The document file object tracks the path and the modified
 * state. The view runs every dialog between procedure ticks. Every refresh of the view updates
 * which actions are enabled.
 */
#include "calibration/CalibrationFileMenu.h"

#include "app/WaitCursor.h"
#include "calibration/CalibrationFileDialog.h"
#include "calibration/CalibrationProcedure.h"
#include "calibration/CcalView.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

namespace corvane::gui {

// The menu is a child of the view, so it is destroyed with it, and the file object reads the bytes
// to save through the document's fileBytes.
CalibrationFileMenu::CalibrationFileMenu(Document document, const cal::CalibrationProcedure& procedure,
                                         CcalView& view)
    : QObject(&view), document_(std::move(document)), procedure_(procedure), view_(view),
      file_(document_.fileBytes), bar_(new QMenuBar(&view)) {
    bar_->setObjectName(QStringLiteral("calibrationMenu"));
    QMenu* menu = bar_->addMenu(tr("&File"));
    menu->setObjectName(QStringLiteral("fileMenu"));
    // The helper takes any callable slot and names each action, so the action can be found by its
    // object name.
    const auto add = [&](const QString& text, const char* name, const QKeySequence& keys, auto slot) {
        QAction* action = menu->addAction(text, this, slot);
        action->setObjectName(QLatin1StringView(name));
        action->setShortcut(keys);
        return action;
    };
    save_ = add(tr("&Save"), "save", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { save(); });
    saveAs_ = add(tr("Save &As..."), "saveAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { saveAs(); });
    // Export Data exists only for a family that has a text export; otherwise export_ stays null,
    // and showEnabled checks for that.
    if (document_.exportText)
        export_ = add(tr("&Export Data..."), "exportData", QKeySequence(Qt::CTRL | Qt::Key_E),
                      [this] { exportData(); });
    menu->addSeparator();
    // Close has no shortcut and closes the whole window, which then asks mayClose.
    add(tr("&Close"), "close", QKeySequence(), [this] { view_.window()->close(); });
    view.layout()->setMenuBar(bar_);
    // Enabling follows the procedure: when a procedure starts to hold changes, the next refresh
    // greys out Save.
    connect(&view, &CcalView::refreshed, this, &CalibrationFileMenu::showEnabled);
    showEnabled();
}

// Saving needs valid data, and no procedure may be holding changes.
bool CalibrationFileMenu::savable() const { return procedure_.dataValid() && !procedure_.changesHeld(); }

bool CalibrationFileMenu::modified() const { return file_.modified(procedure_.dataValid()); }

void CalibrationFileMenu::showEnabled() {
    const bool savable = this->savable();
    save_->setEnabled(savable);
    saveAs_->setEnabled(savable);
    if (export_)
        export_->setEnabled(procedure_.dataValid());
}

bool CalibrationFileMenu::mayClose() {
    // The window may close unasked when the family never asks, when saving is not allowed now, or
    // when nothing has changed.
    if (!document_.asksToSave || !savable() || !modified())
        return true;
    // A document without a file is named by its title; one with a file by its file name without
    // folders.
    const QString name = file_.path().isEmpty() ? document_.title : QFileInfo(file_.path()).fileName();
    // The answer starts as Cancel, so a question that is never answered keeps the window open.
    auto answer = QMessageBox::Cancel;
    view_.betweenTicks([&] {
        answer = QMessageBox::question(view_.window(), view_.window()->windowTitle(),
                                       printfFormat(builtinText(Str::CalibrationSaveChanges), {name}),
                                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    });
    if (answer == QMessageBox::Yes)
        return save();
    // If the answer is No, the window closes without saving; Cancel, or closing the box, keeps it
    // open.
    return answer == QMessageBox::No;
}

bool CalibrationFileMenu::save() {
    if (!savable())
        return false;
    // A document without a path is saved through Save As.
    return file_.path().isEmpty() ? saveAs() : saveTo(file_.path());
}

bool CalibrationFileMenu::saveAs() {
    if (!savable())
        return false;
    // The choice proposes the current path and a single filter for the document's type; for
    // example, fileFilter "Name (*.kvtcal)" with extension "kvtcal" gives "Name
    // (*.kvtcal)|*.kvtcal||".
    const cal::CalibrationExport::FileChoice choice{
        document_.fileFilter + QStringLiteral("|*.") + document_.extension + QStringLiteral("||"),
        document_.extension, file_.path()};
    const QString path = chooseFile(tr("Save As"), choice);
    // If the dialog is cancelled, nothing is written and Save As returns false.
    return !path.isEmpty() && saveTo(path);
}

bool CalibrationFileMenu::saveTo(const QString& path) {
    // The file object reports a failure as a message, which is shown as it stands.
    if (const auto fault = file_.saveAs(path)) {
        warn(*fault);
        return false;
    }
    return true;
}

void CalibrationFileMenu::exportData() {
    if (!procedure_.dataValid())
        return;
    const QString path = chooseFile(tr("Export Data"), document_.exportChoice());
    if (path.isEmpty())
        return;
    std::optional<QString> fault;
    {
        const WaitCursor wait;
        fault = cal::CalibrationExport::write(path, document_.exportText());
    }
    if (fault)
        warn(printfFormat(builtinText(Str::CalibrationExportNotWritten), {QDir::toNativeSeparators(path), *fault}));
}

QString CalibrationFileMenu::chooseFile(const QString& caption, const cal::CalibrationExport::FileChoice& choice) {
    QString path;
    // The dialog runs only between two ticks of the procedure.
    view_.betweenTicks([&] { path = CalibrationFileDialog::ask(view_.window(), caption, choice); });
    return path;
}

void CalibrationFileMenu::warn(const QString& message) {
    // A warning, like the dialogs, waits for the gap between ticks.
    view_.betweenTicks([&] { QMessageBox::warning(view_.window(), view_.window()->windowTitle(), message); });
}

} // namespace corvane::gui
