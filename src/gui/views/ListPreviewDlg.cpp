/*
 * Builds a preview of a list as ListPrinter prints it. The constructor derives one page geometry
 * and one set of measured columns, and showPage paints only the requested page into a white sheet
 * image each time the number changes. The spin box drives showPage, and showPage writes the number
 * back with the spin box's signals blocked, so the two never call each other in a loop. Print and
 * Close end the dialog with accept and reject.
 */
#include "views/ListPreviewDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace corvane::gui {

namespace {

// Gives the image the same resolution as dpi, so pixel-sized fonts and metrics measured against it
// agree with the page; e.g. 100 dpi gives lround(100 / 0.0254) = 3937 dots per metre.
QImage blankPage(const QSize& size, int dpi) {
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    return image;
}

} // namespace

ListPreviewDlg::ListPreviewDlg(const CKVTDoc& doc, const TestListModel& model, const QPageLayout& layout,
                               QWidget* parent)
    : QDialog(parent), list_(doc, model), ratio_(devicePixelRatioF()), view_(new QLabel),
      number_(new QSpinBox) {
    setWindowTitle(tr("Print Preview"));
    // Renders at the screen's physical pixels: at a ratio of 1.5 this is 100 × 1.5 = 150 dpi,
    // which the shown image divides back to 100 logical dots per inch.
    const int dpi = static_cast<int>(std::lround(dotsPerInch * ratio_));
    page_ = ListPrinter::pageOf(layout, dpi);
    // A one-pixel image serves only for font metrics at the preview resolution; measuring once
    // here keeps the column widths the same on every page.
    QImage measuring = blankPage(QSize(1, 1), dpi);
    columns_ = list_.measure(&measuring);
    pages_ = list_.pageCount(page_);

    auto* previous = new QToolButton;
    previous->setObjectName(QStringLiteral("previousPage"));
    previous->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    previous->setToolTip(tr("Previous Page"));
    auto* next = new QToolButton;
    next->setObjectName(QStringLiteral("nextPage"));
    next->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    next->setToolTip(tr("Next Page"));
    number_->setObjectName(QStringLiteral("pageNumber"));
    number_->setRange(1, pages_);
    // Without keyboard tracking a typed number repaints once when editing ends, not once for each
    // digit.
    number_->setKeyboardTracking(false);
    auto* of = new QLabel(tr("of %1").arg(pages_));
    auto* print = new QPushButton(tr("&Print..."));
    print->setObjectName(QStringLiteral("printButton"));
    print->setAutoDefault(false);
    auto* close = new QPushButton(tr("Close"));
    close->setAutoDefault(false);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(tr("Page")));
    bar->addWidget(previous);
    bar->addWidget(number_);
    bar->addWidget(next);
    bar->addWidget(of);
    bar->addStretch();
    bar->addWidget(print);
    bar->addWidget(close);

    auto* scroll = new QScrollArea;
    scroll->setWidget(view_);
    scroll->setAlignment(Qt::AlignCenter);
    scroll->setBackgroundRole(QPalette::Dark);
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addLayout(bar);
    layoutBox->addWidget(scroll);

    // The spin box counts pages from 1, showPage from 0.
    connect(number_, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    connect(previous, &QToolButton::clicked, number_, &QSpinBox::stepDown);
    connect(next, &QToolButton::clicked, number_, &QSpinBox::stepUp);
    connect(print, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Makes the scroll area wide enough for the whole sheet at logical size plus its frame and a
    // vertical scroll bar, and as tall as the sheet up to 900 pixels.
    const QSize shown = (QSizeF(page_.paper.size()) / ratio_).toSize();
    scroll->setMinimumSize(shown.width() + 2 * scroll->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                           std::min(shown.height(), 900));
    showPage(0);
}

void ListPreviewDlg::showPage(int index) {
    // An index out of range lands on the first or last page, and asking for the page already shown
    // paints nothing; shown_ starts at -1, so the first call always paints.
    index = std::clamp(index, 0, pages_ - 1);
    if (index == shown_)
        return;
    shown_ = index;
    // The whole sheet; page coordinates start at the printable area, as on the printer.
    picture_ = blankPage(page_.paper.size(), page_.dpi);
    QPainter painter(&picture_);
    // The sheet's top-left is negative by the printable area's offset, so this shift moves drawing
    // that far into the image; e.g. paper at (-25, -25) puts page origin 25 pixels right and down.
    painter.translate(-page_.paper.topLeft());
    // Passing true leaves out the page decoration.
    list_.paintPage(painter, page_, columns_, index, true);
    painter.end();
    // The copy carries the device pixel ratio so the label shows it at logical size, while
    // picture_ keeps its full-resolution pixels.
    QImage shown = picture_;
    shown.setDevicePixelRatio(ratio_);
    view_->setPixmap(QPixmap::fromImage(shown));
    view_->resize(view_->sizeHint());
    // Blocking the spin box's signals keeps setValue from calling showPage again.
    const QSignalBlocker block(number_);
    number_->setValue(index + 1);
}

} // namespace corvane::gui
