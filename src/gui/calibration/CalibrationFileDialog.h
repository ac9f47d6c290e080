#pragma once
// The save-file dialog of a calibration window's File menu: it proposes
// the family's name and file types, prompts before overwriting, and gives a
// name typed without an extension the extension of the file type chosen
// when OK is pressed (the calibration's own by default), however the type
// was chosen.

#include "calibration/CalibrationExport.h"

#include <QFileDialog>

namespace corvane::gui {

class CalibrationFileDialog : public QFileDialog {
    Q_OBJECT
public:
    CalibrationFileDialog(QWidget* parent, const QString& caption, cal::CalibrationExport::FileChoice choice);

    // The name chosen; empty when cancelled.
    static QString ask(QWidget* parent, const QString& caption, const cal::CalibrationExport::FileChoice& choice);

protected:
    void accept() override;

private:
    const cal::CalibrationExport::FileChoice choice_;
};

} // namespace corvane::gui
