/*
 * Lays out each report page in a fixed space 1000 units wide and fits it onto the device. Layout
 * walks one page's groups top to bottom, keeping a running y; with a null painter it only
 * measures, so paintPage runs layoutPage twice, first to learn the height and then to draw under a
 * scaling transform. Titled groups get a frame drawn after their content, once its height is
 * known; runs of empty frames share one row; notes become word-wrapped boxes; the other fields
 * fill a one- or two-column grid. print opens a painter on the device and paints pageCount pages,
 * starting a new page between them.
 */
#include "reports/ReportPrinter.h"

#include "ChartPainter.h"
#include "graphs/SizeDistributionData.h"
#include "reports/ReportForm.h"
#include "reports/ReportValues.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"
#include "views/PageDecoration.h"
#include "views/TestRecordEditor.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace corvane::gui {

namespace {

// The white around a page's form, in inches (15 mm).
constexpr qreal marginInches = 0.6;
// The form's width in layout units; every size below is in these units.
constexpr qreal formWidth = 1000;
// Form units: font pixel sizes, one grid row, the gap after a group, the inset of framed content,
// and the heights of empty frames and the chart.
constexpr qreal textSize = 15;
constexpr qreal titleSize = 30;
constexpr qreal rowHeight = 27;
constexpr qreal groupGap = 14;
constexpr qreal framePadding = 12;
constexpr qreal emptyFrameHeight = 190;
constexpr qreal chartHeight = 560;
// The chart is laid out this much smaller than the form's units, so that
// its texts are as large as the form's.
constexpr qreal chartScale = 1.25;
const QColor frameColour(110, 110, 110);
const QColor unitColour(90, 90, 90);

// Pixel sizes are given in form units, so the text scales with the painter's transform like
// everything else; setPixelSize takes an int, truncating the size.
QFont fontOf(qreal size, bool bold = false) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(static_cast<int>(size));
    font.setBold(bold);
    return font;
}

} // namespace

// Walks a form's groups top to bottom, measuring and (with a painter)
// drawing them.
class ReportPrinter::Layout {
public:
    // values_ turns a field and the editor's test into the text or tick shown for it.
    Layout(const ReportPrinter& printer, QPainter* painter, const TestRecordEditor& editor)
        : printer_(printer), painter_(painter), editor_(editor), values_(printer.db_, printer.texts_),
          text_(fontOf(textSize)), bold_(fontOf(textSize, true)) {}

    void heading(int number) {
        const QString id = editor_.text(QStringLiteral("ID"));
        if (painter_) {
            painter_->setFont(fontOf(titleSize, true));
            // The title (left) and the page line (right, bottom-aligned) share one band 1.4 title
            // heights tall, 42 units.
            painter_->drawText(QRectF(0, y_, formWidth, titleSize * 1.4), Qt::AlignLeft | Qt::AlignVCenter,
                               builtinText(Str::LaboratoryTestReport));
            painter_->setFont(text_);
            painter_->drawText(QRectF(0, y_, formWidth, titleSize * 1.4), Qt::AlignRight | Qt::AlignBottom,
                               QStringLiteral("Analysis Number %1  \u2013  Page %2 of %3").arg(id).arg(number).arg(pageCount));
            painter_->setPen(QPen(Qt::black, 2));
            painter_->drawLine(QPointF(0, y_ + titleSize * 1.6), QPointF(formWidth, y_ + titleSize * 1.6));
            painter_->setPen(Qt::black);
        }
        // The heading takes 1.6 title heights plus 1.5 gaps, 48 + 21 = 69 units, whether or not it
        // is drawn.
        y_ += titleSize * 1.6 + groupGap * 1.5;
    }

    void groups(const std::vector<ReportGroup>& groups) {
        for (std::size_t i = 0; i < groups.size();) {
            if (groups[i].emptyFrame) {
                // Empty frames stand side by side.
                std::size_t end = i;
                // [i, end) is the run of consecutive empty frames, laid out as one row.
                while (end < groups.size() && groups[end].emptyFrame)
                    ++end;
                emptyFrames(groups, i, end);
                i = end;
            } else {
                group(groups[i++]);
            }
        }
    }

    qreal height() const { return y_; }

private:
    // A frame whose top line lies at half the title's height, broken for the title.
    void frame(const QRectF& box, const QString& title) {
        if (!painter_)
            return;
        painter_->save();
        painter_->setPen(QPen(frameColour, 1.2));
        painter_->setFont(bold_);
        const qreal indent = rowHeight * 0.6;
        const qreal titleWidth = title.isEmpty() ? 0 : QFontMetricsF(bold_).horizontalAdvance(title) + 8;
        // The outline starts after the gap left for the title, runs round the left, bottom and
        // right sides and stops at the gap's far end, so the title sits in a break of the top
        // line; with no title the gap is zero and the line is whole.
        QPainterPath path;
        path.moveTo(box.left() + indent, box.top());
        path.lineTo(box.topLeft());
        path.lineTo(box.bottomLeft());
        path.lineTo(box.bottomRight());
        path.lineTo(box.topRight());
        path.lineTo(box.left() + indent + titleWidth, box.top());
        painter_->drawPath(path);
        painter_->setPen(Qt::black);
        // The title's rectangle is centred on the top line, one text height above and below it.
        painter_->drawText(QRectF(box.left() + indent + 4, box.top() - textSize, titleWidth, textSize * 2),
                           Qt::AlignLeft | Qt::AlignVCenter, title);
        painter_->restore();
    }

    void emptyFrames(const std::vector<ReportGroup>& groups, std::size_t begin, std::size_t end) {
        // Frames start one text height lower so their titles have room above the top line.
        const qreal top = y_ + textSize;
        // n frames share the form width with n − 1 gaps between them; three frames get (1000 − 28)
        // / 3 = 324 units each.
        const qreal width = (formWidth - groupGap * qreal(end - begin - 1)) / qreal(end - begin);
        for (std::size_t i = begin; i < end; ++i)
            frame(QRectF(qreal(i - begin) * (width + groupGap), top, width, emptyFrameHeight), groups[i].title);
        y_ = top + emptyFrameHeight + groupGap;
    }

    void group(const ReportGroup& g) {
        const bool framed = !g.title.isEmpty();
        // A titled group starts one text height lower, for its title, and insets its content by
        // framePadding on both sides, leaving 1000 − 24 = 976 units.
        const qreal top = y_ + (framed ? textSize : 0);
        const qreal left = framed ? framePadding : 0;
        const qreal width = formWidth - 2 * left;
        qreal y = top + (framed ? textSize * 0.8 : 0);
        if (g.chart) {
            if (painter_)
                printer_.paintChart(*painter_, QRectF(left, y, width, chartHeight), editor_);
            y += chartHeight;
        }
        // Notes fields, and the CountingNotes column whatever its kind, are drawn in order as
        // full-width boxes; all other fields are gathered and gridded after them, so the grid
        // always sits below the group's notes.
        std::vector<ReportField> cells;
        for (const ReportField& f : g.fields) {
            if (f.kind == ReportField::Kind::Notes || f.column == QLatin1String("CountingNotes"))
                y = notes(f, left, y, width);
            else
                cells.push_back(f);
        }
        y = grid(cells, left, y, width);
        if (framed) {
            y += framePadding * 0.6;
            // The frame spans the full form width, not the inset, and is drawn after the content
            // so its height is known.
            frame(QRectF(0, top, formWidth, y - top), g.title);
        }
        y_ = y + groupGap;
    }

    qreal notes(const ReportField& f, qreal left, qreal y, qreal width) {
        const QString text = values_.text(editor_, f);
        const QRectF box(left, y + 4, width, 0);
        // The text is measured inside the same 6-unit side insets used when drawing; the box is at
        // least two rows (54 units) tall.
        const QRectF needed = QFontMetricsF(text_).boundingRect(box.adjusted(6, 4, -6, 0), Qt::TextWordWrap, text);
        const QRectF drawn(box.left(), box.top(), width, std::max(rowHeight * 2, needed.height() + 10));
        if (painter_) {
            painter_->setFont(text_);
            painter_->setPen(QPen(frameColour, 0.8));
            painter_->drawRect(drawn);
            painter_->setPen(Qt::black);
            painter_->drawText(drawn.adjusted(6, 4, -6, -4), Qt::TextWordWrap | Qt::AlignTop | Qt::AlignLeft, text);
        }
        return drawn.bottom() + 6;
    }

    // Label and value cells in one or two columns, filled column by column.
    qreal grid(const std::vector<ReportField>& cells, qreal left, qreal y, qreal width) {
        if (cells.empty())
            return y;
        // More than four cells gives two columns, rows rounded up: five cells give three rows,
        // column 0 holding cells 0..2 and column 1 cells 3..4.
        const int columns = cells.size() > 4 ? 2 : 1;
        const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
        const qreal gap = 24;
        // Two columns in a framed group get (976 − 24) / 2 = 476 units each.
        const qreal cellWidth = (width - gap * (columns - 1)) / columns;
        // Units stand in a column of their own, so that the value boxes of a group line up.
        unitColumn_ = 0;
        for (const ReportField& f : cells) {
            if (!f.unit.isEmpty())
                unitColumn_ = std::max(unitColumn_, QFontMetricsF(text_).horizontalAdvance(f.unit) + 10);
        }
        // Each column's labels take what its longest label needs, at least
        // a third of the column (so that the boxes of most groups line up)
        // and at most half of it; the value boxes get the rest.
        std::vector<qreal> labelWidths(static_cast<std::size_t>(columns), cellWidth * 0.35);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // Cells fill column by column, so i / rows is the cell's column.
            qreal& widest = labelWidths[i / static_cast<std::size_t>(rows)];
            // Check boxes draw their label beside the square, so they do not widen the label
            // column.
            if (cells[i].kind != ReportField::Kind::Check && !cells[i].label.isEmpty())
                widest = std::max(widest, std::min(cellWidth * 0.5, QFontMetricsF(text_).horizontalAdvance(cells[i].label) + 16));
        }
        // Each row is first measured across its columns (draw false), then drawn with the tallest
        // height found, so the cells of a row share one height.
        for (int r = 0; r < rows; ++r) {
            qreal height = rowHeight;
            for (int c = 0; c < columns; ++c) {
                const std::size_t i = static_cast<std::size_t>(c * rows + r);
                if (i < cells.size())
                    height = std::max(height, cell(cells[i], QRectF(left + c * (cellWidth + gap), y, cellWidth, 0),
                                                   labelWidths[static_cast<std::size_t>(c)], false));
            }
            for (int c = 0; c < columns; ++c) {
                const std::size_t i = static_cast<std::size_t>(c * rows + r);
                if (i < cells.size())
                    cell(cells[i], QRectF(left + c * (cellWidth + gap), y, cellWidth, height),
                         labelWidths[static_cast<std::size_t>(c)], true);
            }
            y += height;
        }
        return y;
    }

    // Measures (draw false) or draws one control, its label `labelWidth`
    // wide; returns its height.
    qreal cell(const ReportField& f, const QRectF& box, qreal labelWidth, bool draw) {
        const QFontMetricsF metrics(text_);
        const qreal inner = rowHeight - 6;
        if (f.kind == ReportField::Kind::Check) {
            if (draw && painter_) {
                // The square is 0.8 of the inner row height, 21 × 0.8 = 16.8 units, 3 units below
                // the row's top.
                const QRectF square(box.left(), box.top() + 3, inner * 0.8, inner * 0.8);
                painter_->setPen(QPen(Qt::black, 1));
                painter_->drawRect(square);
                if (values_.ticked(editor_, f)) {
                    painter_->setPen(QPen(Qt::black, 2));
                    // The tick is two strokes meeting near the bottom, at 42 % of the square's
                    // width.
                    painter_->drawLine(QPointF(square.left() + square.width() * 0.2, square.center().y()),
                                       QPointF(square.left() + square.width() * 0.42, square.bottom() - square.height() * 0.2));
                    painter_->drawLine(QPointF(square.left() + square.width() * 0.42, square.bottom() - square.height() * 0.2),
                                       QPointF(square.right() - square.width() * 0.15, square.top() + square.height() * 0.2));
                }
                painter_->setPen(Qt::black);
                painter_->setFont(text_);
                painter_->drawText(QRectF(square.right() + inner / 4, box.top(), box.width(), rowHeight),
                                   Qt::AlignLeft | Qt::AlignVCenter, f.label);
            }
            return rowHeight;
        }
        const bool labelled = !f.label.isEmpty();
        // An unlabelled field's value box starts at the cell's left edge.
        if (!labelled)
            labelWidth = 0;
        const QString value = values_.text(editor_, f);
        const qreal unitWidth = unitColumn_;
        // Zero height: the box is only measured here; drawing uses the row height given in box.
        const QRectF valueBox(box.left() + labelWidth, box.top() + 2, box.width() - labelWidth - unitWidth, 0);
        const QRectF labelNeeded =
            metrics.boundingRect(QRectF(box.left(), box.top(), labelWidth - 8, 0), Qt::TextWordWrap, f.label);
        const QRectF valueNeeded = metrics.boundingRect(valueBox.adjusted(5, 0, -5, 0), Qt::TextWordWrap, value);
        // At least one row; the label needs 8 units and the value 10 units beyond their wrapped
        // text.
        const qreal height = std::max({rowHeight, labelNeeded.height() + 8, valueNeeded.height() + 10});
        if (draw && painter_) {
            painter_->setFont(text_);
            painter_->setPen(Qt::black);
            if (labelled)
                painter_->drawText(QRectF(box.left(), box.top(), labelWidth - 8, box.height()),
                                   Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, f.label);
            // The drawn box is 5 units shorter than the row, leaving a gap to the next row.
            const QRectF framed(valueBox.left(), valueBox.top(), valueBox.width(), box.height() - 5);
            painter_->setPen(QPen(frameColour, 0.8));
            painter_->drawRect(framed);
            painter_->setPen(Qt::black);
            painter_->drawText(framed.adjusted(5, 0, -5, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, value);
            if (!f.unit.isEmpty()) {
                painter_->setPen(unitColour);
                // The unit stands 6 units right of the value box, in the shared unit column.
                painter_->drawText(QRectF(framed.right() + 6, box.top(), unitWidth, box.height()),
                                   Qt::AlignLeft | Qt::AlignVCenter, f.unit);
                painter_->setPen(Qt::black);
            }
        }
        return height;
    }

    const ReportPrinter& printer_;
    QPainter* painter_;
    const TestRecordEditor& editor_;
    ReportValues values_;
    QFont text_;
    QFont bold_;
    qreal y_ = 0;
    qreal unitColumn_ = 0;
};

// A fresh Layout per call starts at y 0, so measuring and drawing the same page give the same
// positions.
qreal ReportPrinter::layoutPage(QPainter* painter, int number, const TestRecordEditor& editor) const {
    Layout layout(*this, painter, editor);
    layout.heading(number);
    layout.groups(ReportForm::page(number).groups);
    return layout.height();
}

void ReportPrinter::paintChart(QPainter& painter, const QRectF& target, const TestRecordEditor& editor) const {
    // Without a loaded test no chart is drawn, though its space stays reserved.
    if (!editor.loaded())
        return;
    const QString reference = editor.text(QStringLiteral("TestRef"));
    // The chart is labelled with the test's reference, or "Test " and its ID when that is empty.
    const QString label = reference.isEmpty() ? QStringLiteral("Test ") + editor.text(QStringLiteral("ID")) : reference;
    const GraphData data = SizeDistributionData::forPrintedReport(db_, editor.id(), label, texts_);
    charts::ChartPainter::paint(painter, target, data, chartScale);
}

void ReportPrinter::paintPage(QPainter& painter, const ListPrinter::Page& page, int number,
                              const TestRecordEditor& editor, bool paper) const {
    // The form is fitted into the printable area keeping its proportions:
    // the full width when it is relatively wider than the page, else the
    // full height, centred across.
    const qreal height = std::max<qreal>(1, layoutPage(nullptr, number, editor));
    // At least this much white around the form, whatever the printer could
    // print on: the page decoration stands in the strip along the right edge.
    const qreal margin = page.dpi * marginInches;
    // The usable area is the printable rectangle cut down to the paper less the margin on every
    // side; at 600 dpi the margin is 360 device units.
    const QRectF area =
        QRectF(page.printable).intersected(QRectF(page.paper).adjusted(margin, margin, -margin, -margin));
    // The smaller ratio wins; with an area 4000 × 5000 and a form 1500 high, min(4, 3.33) = 3.33,
    // so the height binds and the form is centred across, about 333 units in from the left.
    const qreal scale = std::min(area.width() / formWidth, area.height() / height);
    const qreal left = area.left() + (area.width() - formWidth * scale) / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Translate before scaling, so the offset is in device units and the form's own coordinates
    // are in form units.
    painter.translate(left, area.top());
    painter.scale(scale, scale);
    layoutPage(&painter, number, editor);
    // The transform is restored before the decoration, which is drawn in device units on the whole
    // paper.
    painter.restore();
    if (paper)
        drawPageDecoration(painter, page.paper, page.dpi);
}

bool ReportPrinter::print(QPagedPaintDevice& device, const TestRecordEditor& editor, bool paper) const {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Page geometry is read once from the device's layout and vertical logical dpi and used for
    // every page.
    const ListPrinter::Page page = ListPrinter::pageOf(device.pageLayout(), device.logicalDpiY());
    for (int number = 1; number <= pageCount; ++number) {
        // A new page is started only between pages; if one cannot be started, print stops and
        // reports false.
        if (number > 1 && !device.newPage())
            return false;
        paintPage(painter, page, number, editor, paper);
    }
    return painter.end();
}

} // namespace corvane::gui
