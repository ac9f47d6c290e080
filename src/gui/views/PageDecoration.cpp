/*
 * Draws the decoration in a saved painter state, so the caller's pen, font and transform come back
 * afterwards. The name runs bottom to top in bold at a quarter inch high, followed by a second
 * text at an eighth inch, both sized from the device's dpi.
 */
#include "views/PageDecoration.h"

#include "text/Str.h"

#include <QPainter>

namespace corvane::gui {

void drawPageDecoration(QPainter& painter, const QRect& paper, int dpi) {
    painter.save();
    painter.setPen(QColor(200, 200, 200));
    QFont large(QStringLiteral("Liberation Sans"));
    large.setStyleHint(QFont::SansSerif);
    large.setBold(true);
    large.setPixelSize(std::max(1, dpi / 4));
    QFont small = large;
    small.setPixelSize(std::max(1, dpi / 8));
    const QString name =
        (builtinText(Str::CompanyKey) + u' ' + builtinText(Str::ApplicationTitle)).toUpper();
    // Upwards from the bottom, a quarter inch from the right edge.
    painter.translate(paper.right() + 1 - dpi / 4.0, paper.bottom() + 1);
    // After turning by -90° the x axis points up the page, so drawing at x = 0 starts at the
    // bottom edge with the baseline a quarter inch in from the right.
    painter.rotate(-90);
    painter.setFont(large);
    painter.drawText(QPointF(0, 0), name);
    // Measured on the painter's device, so the smaller text starts exactly where the name ends.
    const qreal advance = QFontMetricsF(large, painter.device()).horizontalAdvance(name);
    painter.setFont(small);
    painter.drawText(QPointF(advance, 0), builtinText(Str::Software));
    painter.restore();
}

} // namespace corvane::gui
