#pragma once
// A print preview of a few pages painted at once (a graph): the pages as
// `paint` draws them for the preview, and "Print..." that ends the preview
// accepted so that the caller prints on paper.

#include <QDialog>

#include <functional>

class QPrinter;
class QPrintPreviewWidget;

namespace corvane::gui {

class PrintPreviewDlg : public QDialog {
    Q_OBJECT
public:
    PrintPreviewDlg(QPrinter& printer, std::function<void(QPrinter*)> paint, QWidget* parent = nullptr);

    QPrintPreviewWidget* previewWidget() const { return preview_; }

private:
    QPrintPreviewWidget* preview_;
};

} // namespace corvane::gui
