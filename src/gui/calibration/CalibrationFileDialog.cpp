/*
 * Builds a save-file dialog from a calibration file choice: the proposed name, the filters
 * converted for the dialog, and a default suffix. accept() sets the suffix again from the filter
 * selected at that moment.
 */
#include "calibration/CalibrationFileDialog.h"

#include "app/FileFilter.h"

namespace corvane::gui {

CalibrationFileDialog::CalibrationFileDialog(QWidget* parent, const QString& caption,
                                             cal::CalibrationExport::FileChoice choice)
    : QFileDialog(parent, caption, choice.proposedName, dialogFilter(choice.filter)), choice_(std::move(choice)) {
    setObjectName(QStringLiteral("calibrationFileDialog"));
    setAcceptMode(QFileDialog::AcceptSave);
    // This gives the suffix of the filter selected at first, in case OK is pressed without
    // changing the type.
    setDefaultSuffix(choice_.suffixFor(selectedNameFilter()));
}

void CalibrationFileDialog::accept() {
    // Before the dialog completes the name and checks for a file to
    // overwrite.
    setDefaultSuffix(choice_.suffixFor(selectedNameFilter()));
    QFileDialog::accept();
}

QString CalibrationFileDialog::ask(QWidget* parent, const QString& caption,
                                   const cal::CalibrationExport::FileChoice& choice) {
    CalibrationFileDialog dialog(parent, caption, choice);
    // The first selected file is the answer; value(0) gives an empty string when there is none,
    // the same as a cancel.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace corvane::gui
