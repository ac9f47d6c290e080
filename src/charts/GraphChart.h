#pragma once
// A chart of graph data (GraphData): the trend graph and the size
// distribution alike. Lines, areas and steps are broken where a value is
// missing; bars leave the place empty. The Y axis is linear or
// logarithmic; a 3D chart type adds a depth to every series. In the size
// distribution the band between the lower and upper limits is shaded and
// the test is drawn thick and red.

#include "graphs/GraphData.h"

#include <QChart>

namespace corvane::charts {

class DepthEffect;

class GraphChart : public QChart {
    Q_OBJECT
public:
    explicit GraphChart(QGraphicsItem* parent = nullptr);

    // Draws `data`, replacing what was drawn; empty data give an empty chart.
    void draw(const GraphData& data);
    const GraphData& data() const { return data_; }

    // The colour of series `index` of a trend graph.
    static QColor seriesColor(std::size_t index);
    static QColor testColor() { return QColor(255, 0, 0); }

private:
    void clear();
    // Puts the legend where the data ask for it.
    void placeLegend();
    // A legend in a row under the chart stands outside the chart's own
    // layout: it is moved whenever the plot area moves.
    void moveLegendBelow();
    qreal legendRowHeight() const;
    void addAxes();
    void addTrendSeries();
    void addSizeDistribution();
    // One line (or area, or step area) of series `index`, broken into runs
    // at its gaps; its first run carries the legend entry.
    void addRuns(const GraphSeries& series, const QPen& pen, bool fill);
    void addBars();
    void attach(QAbstractSeries* series, bool inLegend, const QString& title);
    std::pair<double, double> valueRange() const;
    double baseline() const;

    GraphData data_;
    QAbstractAxis* xAxis_ = nullptr;
    QAbstractAxis* yAxis_ = nullptr;
    DepthEffect* depth_;
    std::vector<QAbstractSeries*> hiddenInLegend_;
};

} // namespace corvane::charts
