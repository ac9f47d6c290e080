/*
 * Draws the extruded back faces of a chart's series. Each face is a quadrilateral from a segment
 * to its copy shifted by back. Shapes are kept in value coordinates and mapped to pixels through
 * the chart and the mapping series on every paint, so a plot area change only needs a new bounding
 * rect and a repaint.
 */
#include "DepthEffect.h"

#include <QChart>
#include <QPainter>

namespace corvane::charts {

namespace {

// Screen y grows downwards, so the negative y lifts the faces up while the positive x moves them
// right.
const QPointF back(DepthEffect::depth, -DepthEffect::depth);

void face(QPainter& painter, const QPointF& a, const QPointF& b, const QColor& fill) {
    painter.setBrush(fill);
    painter.drawPolygon(QPolygonF{a, b, b + back, a + back});
}

} // namespace

DepthEffect::DepthEffect(QChart* chart) : QGraphicsItem(chart), chart_(chart) {
    // Above the grid and axes, below the series.
    setZValue(3.5);
}

void DepthEffect::setShapes(std::vector<Shape> shapes, QAbstractSeries* mapping) {
    shapes_ = std::move(shapes);
    mapping_ = mapping;
    plotAreaChanged();
}

void DepthEffect::plotAreaChanged() {
    prepareGeometryChange();
    update();
}

QRectF DepthEffect::boundingRect() const {
    // Extended up and to the right by the depth so that faces extruded past the plot area are
    // still painted.
    return chart_->plotArea().adjusted(0, -depth, depth, 0);
}

void DepthEffect::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (!mapping_ || shapes_.empty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipRect(boundingRect());
    const auto at = [this](const QPointF& value) { return chart_->mapToPosition(value, mapping_); };
    // The last series lies furthest back: it is drawn first.
    for (auto shape = shapes_.rbegin(); shape != shapes_.rend(); ++shape) {
        const QColor top = shape->color.darker(125);
        const QColor side = shape->color.darker(170);
        painter->setPen(QPen(shape->color.darker(200), 1));
        for (const auto& run : shape->runs) {
            for (std::size_t i = 1; i < run.size(); ++i)
                face(*painter, at(run[i - 1]), at(run[i]), top);
            // A lone point gets a one-pixel-wide face so that it still shows depth.
            if (run.size() == 1)
                face(*painter, at(run.front()), at(run.front()) + QPointF(1, 0), top);
        }
        for (const QRectF& bar : shape->bars) {
            // A bar's rectangle keeps its base in top and its value in bottom, so the top face
            // runs along the value end and the side face runs down the right edge to the base.
            const QPointF topLeft = at(QPointF(bar.left(), bar.bottom()));
            const QPointF topRight = at(QPointF(bar.right(), bar.bottom()));
            const QPointF baseRight = at(QPointF(bar.right(), bar.top()));
            face(*painter, topLeft, topRight, top);
            face(*painter, topRight, baseRight, side);
        }
    }
    painter->restore();
}

} // namespace corvane::charts
