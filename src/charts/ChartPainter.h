#pragma once
// Draws graph data without a window: into any painter's rectangle (paper,
// a report page, a picture) and into PNG, SVG and PDF files. The chart is
// laid out at the size it would have on screen and then scaled, so that
// its fonts and lines keep their proportions on any device.

#include "graphs/GraphData.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

namespace corvane::charts {

class ChartPainter {
public:
    // Paints `data` into `target`; `scale` is the device's pixels per layout
    // pixel (1 for pictures, dpi / 96 on paper: a printed chart is laid out
    // as on a screen of 96 dots per inch, so that its texts come out on
    // paper at the size they have on screen, about 9 points).
    static void paint(QPainter& painter, const QRectF& target, const GraphData& data, qreal scale = 1);
    // The layout scale of a printer or other paint device of `dpi`.
    static qreal printScale(int dpi) { return dpi / 96.0; }

    static QImage image(const GraphData& data, const QSize& size);

    // Writes the chart to `path` as PNG, SVG or PDF (by the name's
    // extension). Returns an empty text, or why the file was not written.
    static QString save(const GraphData& data, const QString& path, const QSize& size);
    static bool knownFormat(const QString& path);
};

} // namespace corvane::charts
