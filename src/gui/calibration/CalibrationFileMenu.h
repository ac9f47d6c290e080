#pragma once
// The File menu of a calibration window: "Save" (Ctrl+S), "Save As..."
// (Ctrl+Shift+S), "Export Data..." (Ctrl+E, for a family with a text
// export) and "Close", and the question whether to save a modified
// document when the window closes.
//
// Save writes the calibration file: to the file the document was read from
// or last saved to, otherwise to a name asked for with the family's
// extension. It is offered once the instrument has been read and while no
// procedure holds changes that its end or STOP would write back: the
// document then holds the instrument's own settings, never a procedure's
// temporary thresholds, which a file would later take to an instrument.
// A file that cannot be written is told in a message box and leaves the
// earlier file, and the document's place and modified state, as they were.
// Export Data writes the family's text export (CR LF lines) with the wait
// cursor, to a name the dialog proposes by the family's choice; the
// extension a bare name gets follows the file type chosen in the dialog.
// The dialogs run between two ticks of the procedure.

#include "calibration/CalibrationDocumentFile.h"
#include "calibration/CalibrationExport.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenuBar;

namespace corvane::cal {
class CalibrationProcedure;
} // namespace corvane::cal

namespace corvane::gui {

class CcalView;

class CalibrationFileMenu : public QObject {
    Q_OBJECT
public:
    // What the family's window tells of its document.
    struct Document {
        QString title;      // its name in "Save changes to ...?" until it has a file
        QString fileFilter; // of the Save dialog: "Name (*.ext)"
        QString extension;  // of the calibration file, without the dot
        // The calibration file as Save would write it now.
        std::function<QByteArray()> fileBytes;
        // The text export and what its dialog offers; none for a family
        // without Export Data.
        std::function<QString()> exportText;
        std::function<cal::CalibrationExport::FileChoice()> exportChoice;
        // Closing a modified document asks whether to save it.
        bool asksToSave = true;
    };

    // The menu bar goes at the top of `view`.
    CalibrationFileMenu(Document document, const cal::CalibrationProcedure& procedure, CcalView& view);

    // The document was read from the calibration file `path`, which holds
    // `contents`.
    void opened(const QString& path, const QByteArray& contents) { file_.opened(path, contents); }

    // The window is about to close: false when the user wants to keep it
    // (Cancel, or a save that was cancelled or failed). Only a modified
    // document of a family that asks, and only one that may be saved now,
    // asks.
    bool mayClose();

private:
    bool savable() const;
    bool modified() const;
    void showEnabled();
    bool save();
    bool saveAs();
    bool saveTo(const QString& path);
    void exportData();
    // A name from the save-file dialog; empty when cancelled.
    QString chooseFile(const QString& caption, const cal::CalibrationExport::FileChoice& choice);
    void warn(const QString& message);

    const Document document_;
    const cal::CalibrationProcedure& procedure_;
    CcalView& view_;
    cal::CalibrationDocumentFile file_;
    QMenuBar* bar_;
    QAction* save_;
    QAction* saveAs_;
    QAction* export_ = nullptr;
};

} // namespace corvane::gui
