#pragma once
// The depth of a 3D chart: every series is extruded backwards, up and to
// the right, by a fixed number of pixels, its hidden faces drawn in darker
// shades of its colour behind the series themselves. Lines become ribbons,
// bars get a top and a side face. It is a plain item of the chart's scene,
// so it shows on screen, on paper and in every exported picture alike.

#include <QColor>
#include <QGraphicsItem>
#include <QPointF>
#include <QRectF>

#include <vector>

class QAbstractSeries;
class QChart;

namespace corvane::charts {

class DepthEffect : public QGraphicsItem {
public:
    // A series' outline in value coordinates: the runs of its line, or its bars.
    struct Shape {
        QColor color;
        std::vector<std::vector<QPointF>> runs;
        std::vector<QRectF> bars;   // x from left to right, y from base to value
    };

    static constexpr qreal depth = 9;

    explicit DepthEffect(QChart* chart);

    // `mapping` is a series on the chart's axes, used to place values.
    void setShapes(std::vector<Shape> shapes, QAbstractSeries* mapping);
    void plotAreaChanged();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QChart* chart_;
    QAbstractSeries* mapping_ = nullptr;
    std::vector<Shape> shapes_;
};

} // namespace corvane::charts
