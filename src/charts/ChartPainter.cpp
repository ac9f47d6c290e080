/*
 * Renders a GraphChart without a window. paint builds a throwaway scene holding a new chart, lays
 * the chart out at the target size divided by the scale, and renders the scene into the target
 * rectangle, which scales it back up. image and save both draw through paint. save chooses PNG,
 * SVG or PDF by the lowercased suffix and writes through a QSaveFile, cancelling the write when
 * drawing fails so that an older file is never replaced by a partial one.
 */
#include "ChartPainter.h"

#include "GraphChart.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace corvane::charts {

namespace {

QString suffixOf(const QString& path) { return QFileInfo(path).suffix().toLower(); }

} // namespace

void ChartPainter::paint(QPainter& painter, const QRectF& target, const GraphData& data, qreal scale) {
    QGraphicsScene scene;
    // The scene owns the items added to it and deletes the chart when the scene goes out of scope
    // at the end of this method.
    auto* chart = new GraphChart;
    scene.addItem(chart);
    // Layout is done in layout pixels: an 800x600 target at scale 3.125 (300 dpi) is laid out as
    // 256x192 and then rendered up to fill the target; a scale of zero or below counts as 1.
    const QSizeF layoutSize = target.size() / (scale > 0 ? scale : 1);
    chart->setGeometry(QRectF(QPointF(0, 0), layoutSize));
    chart->draw(data);
    // The chart lays out its axes and series as it is shown; before that
    // it has to be told to, as nothing shows it here.
    chart->layout()->invalidate();
    chart->layout()->activate();
    QCoreApplication::sendPostedEvents(chart);
    // Fixed to the layout size so that render maps exactly the laid-out chart onto the target,
    // rather than whatever area the items' bounds cover.
    scene.setSceneRect(QRectF(QPointF(0, 0), layoutSize));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&painter, target, scene.sceneRect());
    painter.restore();
}

QImage ChartPainter::image(const GraphData& data, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, QRectF(QPointF(0, 0), size), data);
    return image;
}

bool ChartPainter::knownFormat(const QString& path) {
    const QString suffix = suffixOf(path);
    return suffix == u"png" || suffix == u"svg" || suffix == u"pdf";
}

QString ChartPainter::save(const GraphData& data, const QString& path, const QSize& size) {
    if (!knownFormat(path))
        return QStringLiteral("%1: the name must end in .png, .svg or .pdf").arg(path);
    // Written as a whole or not at all: an old file stays until the new one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    const QString suffix = suffixOf(path);
    bool drawn = true;
    if (suffix == u"png") {
        drawn = image(data, size).save(&file, "PNG");
    } else if (suffix == u"svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setResolution(96);
        QPainter painter(&svg);
        paint(painter, QRectF(QPointF(0, 0), size), data);
        drawn = painter.end();
    } else {
        QPdfWriter pdf(&file);
        pdf.setResolution(96);
        // A PDF page is sized in points: at 96 dpi an 800x600 picture gives a 600x450 point page,
        // so the drawing fills the page exactly.
        pdf.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / 96, size.height() * 72.0 / 96), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&pdf);
        paint(painter, QRectF(QPointF(0, 0), size), data);
        drawn = painter.end();
    }
    if (!drawn) {
        file.cancelWriting();
        return QStringLiteral("%1: the picture could not be drawn").arg(path);
    }
    if (!file.commit())
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    return {};
}

} // namespace corvane::charts
