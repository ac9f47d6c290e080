/*
 * Puts a print preview widget for the given printer above a Print... and a Close button; the
 * widget asks for its pages through paintRequested, which goes straight to paint.
 */
#include "views/PrintPreviewDlg.h"

#include <QDialogButtonBox>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::gui {

PrintPreviewDlg::PrintPreviewDlg(QPrinter& printer, std::function<void(QPrinter*)> paint, QWidget* parent)
    : QDialog(parent), preview_(new QPrintPreviewWidget(&printer, this)) {
    setWindowTitle(tr("Print Preview"));
    resize(900, 700);
    // The connection holds the moved paint for as long as the dialog lives, and the widget calls
    // it each time it redraws its pages.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, std::move(paint));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("&Print..."), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(preview_);
    layout->addWidget(buttons);
    // Scales the pages to the widget's width.
    preview_->fitToWidth();
}

} // namespace corvane::gui
