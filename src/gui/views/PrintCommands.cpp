/*
 * print shows the print dialog and paints on paper only when it is accepted. preview paints with
 * paper false for the preview widget, and when the preview is accepted it goes on to print with
 * the same printer and painter.
 */
#include "views/PrintCommands.h"

#include "views/PrintPreviewDlg.h"

#include <QPrintDialog>
#include <QPrinter>

namespace corvane::gui {

void PrintCommands::print(QPrinter& printer, QWidget* parent, const Paint& paint) {
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() == QDialog::Accepted)
        paint(printer, true);
}

void PrintCommands::preview(QPrinter& printer, QWidget* parent, const Paint& paint) {
    PrintPreviewDlg preview(printer, [&paint](QPrinter* shown) { paint(*shown, false); }, parent);
    if (preview.exec() == QDialog::Accepted)
        print(printer, parent, paint);
}

} // namespace corvane::gui
