/*
 * Builds a Qt chart from GraphData. draw clears the old series and axes, sets the number locale,
 * and adds a category X axis and a linear or logarithmic Y axis. It then adds either trend series
 * (bars, lines, steps or areas) or a size distribution made of limit runs, a band and test runs,
 * and places the legend last. Gaps split a series into runs, each its own series, and only the
 * first run is shown in the legend. The DepthEffect item receives the same shapes in value
 * coordinates when the chart type has depth.
 */
#include "GraphChart.h"

#include "DepthEffect.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace corvane::charts {

namespace {

using Style = CKVTGraph::Style;

// Labels along X at most this many, and together at most about this many
// characters; the others are left out so that none overlap.
constexpr qsizetype maxXLabels = 12;
constexpr qsizetype labelCharacters = 80;
// Free space around the chart, in pixels.
constexpr int edge = 4;

// The runs of consecutive values of a series, as (category, value) points.
std::vector<std::vector<QPointF>> runsOf(const GraphData& data, const GraphSeries& series) {
    // A value that plotted rejects ends the current run: values a, none, b, c give the runs
    // {(0,a)} and {(2,b),(3,c)}.
    std::vector<std::vector<QPointF>> runs;
    bool inRun = false;
    for (std::size_t i = 0; i < series.values.size(); ++i) {
        const auto value = data.plotted(series.values[i]);
        if (!value) {
            inRun = false;
            continue;
        }
        if (!inRun)
            runs.emplace_back();
        runs.back().emplace_back(static_cast<double>(i), *value);
        inRun = true;
    }
    return runs;
}

// A run as steps: each value spans its whole category.
std::vector<QPointF> stepsOf(const std::vector<QPointF>& run) {
    std::vector<QPointF> steps;
    for (const QPointF& p : run) {
        // The point (3, v) becomes (2.5, v) and (3.5, v); the next point starts at the same x, so
        // neighbouring steps meet in a vertical edge.
        steps.emplace_back(p.x() - 0.5, p.y());
        steps.emplace_back(p.x() + 0.5, p.y());
    }
    return steps;
}

// Axis titles are rich text: the title's own characters and its runs of
// spaces are kept as they are.
QString axisTitle(const QString& text) {
    // Escaped first so that the title's characters show as text. Each pair of spaces then becomes
    // a non-breaking space and a space, which rich text does not collapse.
    return text.toHtmlEscaped().replace(QStringLiteral("  "), QStringLiteral("&nbsp; "));
}

} // namespace

GraphChart::GraphChart(QGraphicsItem* parent) : QChart(parent), depth_(new DepthEffect(this)) {
    placeLegend();
    // Each new plot area moves the depth faces and a detached legend along with it.
    connect(this, &QChart::plotAreaChanged, this, [this] {
        depth_->plotAreaChanged();
        moveLegendBelow();
    });
}

void GraphChart::placeLegend() {
    // The right margin is widened by the depth so that faces extruded to the right are not cut off
    // at the chart's edge.
    const QMargins margins(edge, edge, edge + static_cast<int>(DepthEffect::depth), edge);
    if (data_.legend != GraphData::Legend::BelowLeft) {
        legend()->attachToChart();
        legend()->setAlignment(data_.legend == GraphData::Legend::Left ? Qt::AlignLeft : Qt::AlignRight);
        setMargins(margins);
        return;
    }
    // Detached, the legend lays its entries out in rows from its top-left
    // corner; the chart keeps a margin free for it under the axis title.
    legend()->setAlignment(Qt::AlignTop);
    legend()->detachFromChart();
    legend()->setBackgroundVisible(false);
    // The bottom margin grows by the legend row height, rounded up, which leaves room for
    // moveLegendBelow to put the legend there.
    setMargins(margins + QMargins(0, 0, 0, static_cast<int>(std::ceil(legendRowHeight()))));
    moveLegendBelow();
}

qreal GraphChart::legendRowHeight() const {
    // The height the legend asks for its row of entries.
    return legend()->effectiveSizeHint(Qt::PreferredSize).height();
}

void GraphChart::moveLegendBelow() {
    if (data_.legend != GraphData::Legend::BelowLeft)
        return;
    const qreal height = legendRowHeight();
    // Spans the plot area's width, with its bottom edge set edge pixels above the chart's bottom.
    legend()->setGeometry(QRectF(plotArea().left(), size().height() - height - edge, plotArea().width(), height));
}

QColor GraphChart::seriesColor(std::size_t index) {
    static const QColor colors[] = {QColor(31, 119, 180), QColor(255, 127, 14), QColor(44, 160, 44),
                                    QColor(148, 103, 189), QColor(140, 86, 75), QColor(227, 119, 194),
                                    QColor(127, 127, 127), QColor(188, 189, 34)};
    // Colours repeat after eight series: index 8 gets the first colour again.
    return colors[index % std::size(colors)];
}

void GraphChart::clear() {
    removeAllSeries();
    // The chart no longer owns an axis it has removed, so each removed axis is deleted here.
    for (QAbstractAxis* axis : axes()) {
        removeAxis(axis);
        delete axis;
    }
    xAxis_ = yAxis_ = nullptr;
    hiddenInLegend_.clear();
    // Empty shapes and no mapping make the depth item draw nothing until addTrendSeries gives it
    // new ones.
    depth_->setShapes({}, nullptr);
}

void GraphChart::draw(const GraphData& data) {
    clear();
    data_ = data;
    setLocalizeNumbers(true);
    setLocale(data_.numberLocale);
    if (!data_.isEmpty()) {
        addAxes();
        // A single series with any role other than Field makes the whole chart a size
        // distribution.
        const bool sizeDistribution =
            std::any_of(data_.series.begin(), data_.series.end(),
                        [](const GraphSeries& s) { return s.role != GraphSeries::Role::Field; });
        if (sizeDistribution)
            addSizeDistribution();
        else
            addTrendSeries();
        // Legend markers exist only once their series have been added, so the hiding is done after
        // all series are added.
        for (QAbstractSeries* s : hiddenInLegend_) {
            for (QLegendMarker* marker : legend()->markers(s))
                marker->setVisible(false);
        }
    }
    // Placed once its entries are known: a row under the chart is as high as they are.
    placeLegend();
}

std::pair<double, double> GraphChart::valueRange() const {
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    for (const GraphSeries& s : data_.series) {
        for (const auto& v : s.values) {
            if (const auto p = data_.plotted(v)) {
                low = std::min(low, *p);
                high = std::max(high, *p);
            }
        }
    }
    // No plottable value at all leaves low above high, so a default range of 1 to 10 (log) or 0 to
    // 1 is used.
    if (low > high)
        return data_.logAxis ? std::pair(1.0, 10.0) : std::pair(0.0, 1.0);
    if (data_.logAxis) {
        // Widened to whole decades: values 3 to 450 give 1 to 1000. Values all at one power, such
        // as 100, give 100 to 1000.
        low = std::pow(10.0, std::floor(std::log10(low)));
        high = std::pow(10.0, std::ceil(std::log10(high)));
        return {low, high > low ? high : low * 10};
    }
    const Style style = CKVTGraph::style(data_.chartType);
    if (style != Style::Line) {
        // Bars and areas stand on zero.
        low = std::min(low, 0.0);
        high = std::max(high, 0.0);
    }
    // A flat range would give the axis no span: a line chart whose values are all 5 gets 4 to 6.
    if (high - low < 1e-12) {
        low -= 1;
        high += 1;
    }
    return {low, high};
}

double GraphChart::baseline() const {
    if (data_.logAxis)
        return static_cast<QLogValueAxis*>(yAxis_)->min();
    const auto* axis = static_cast<QValueAxis*>(yAxis_);
    // Zero when the axis shows it, otherwise the axis end nearest zero: a range of 20 to 80 gives
    // 20.
    return std::clamp(0.0, axis->min(), axis->max());
}

void GraphChart::addAxes() {
    auto* x = new QCategoryAxis;
    const auto n = data_.categories.size();
    // Long labels (dates) get fewer places than short ones (IDs).
    qsizetype longest = 1;
    for (const QString& label : data_.categories)
        longest = std::max(longest, label.size());
    // 80 characters divided by the longest label, kept between 3 and 12: labels of 10 characters
    // allow 8. The step rounds n divided by labels up, so 52 categories give a step of 7.
    const qsizetype labels = std::clamp<qsizetype>(labelCharacters / longest, 3, maxXLabels);
    const qsizetype step = std::max<qsizetype>(1, (n + labels - 1) / labels);
    // Counted from the right, so that the first test of the list is labelled.
    for (qsizetype i = (n - 1) % step; i < n; i += step) {
        // The axis needs unique labels; a repeated one gets invisible marks.
        QString label = data_.categories[i];
        while (x->categoriesLabels().contains(label))
            label += QChar(0x200B);
        x->append(label, static_cast<double>(i));
    }
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Category i spans i-0.5 to i+0.5, so bars and steps centred on i stay inside the axis.
    x->setRange(-0.5, static_cast<double>(n) - 0.5);
    x->setStartValue(-0.5);
    x->setTitleText(axisTitle(data_.xAxisTitle));
    x->setGridLineVisible(false);
    xAxis_ = x;

    const auto [low, high] = valueRange();
    if (data_.logAxis) {
        auto* y = new QLogValueAxis;
        y->setBase(10);
        // Counts are written out in full (1000000, not 1e+06); only a
        // range below 1 needs the short form.
        y->setLabelFormat(low >= 1 ? QStringLiteral("%.0f") : QStringLiteral("%.6g"));
        y->setRange(low, high);
        y->setMinorTickCount(-1);
        yAxis_ = y;
    } else {
        auto* y = new QValueAxis;
        y->setRange(low, high);
        y->applyNiceNumbers();
        y->setLabelFormat(QStringLiteral("%.6g"));
        yAxis_ = y;
    }
    yAxis_->setTitleText(axisTitle(data_.yAxisTitle));
    addAxis(xAxis_, Qt::AlignBottom);
    addAxis(yAxis_, Qt::AlignLeft);
}

void GraphChart::attach(QAbstractSeries* series, bool inLegend, const QString& title) {
    series->setName(title);
    addSeries(series);
    series->attachAxis(xAxis_);
    series->attachAxis(yAxis_);
    if (!inLegend)
        hiddenInLegend_.push_back(series);
}

void GraphChart::addRuns(const GraphSeries& series, const QPen& pen, bool fill) {
    const auto runs = runsOf(data_, series);
    const Style style = CKVTGraph::style(data_.chartType);
    // Above 60 categories, point markers are shown only for single-value runs, which would
    // otherwise draw nothing.
    const bool manyPoints = data_.categories.size() > 60;
    bool first = true;
    // A series without any value still has its legend entry.
    if (runs.empty()) {
        auto* line = new QLineSeries;
        line->setPen(pen);
        attach(line, true, series.title);
        return;
    }
    for (const auto& run : runs) {
        auto* upper = new QLineSeries;
        for (const QPointF& p : style == Style::Step ? stepsOf(run) : run)
            upper->append(p);
        if (!fill) {
            upper->setPen(pen);
            upper->setPointsVisible(!manyPoints || run.size() == 1);
            attach(upper, first, series.title);
        } else {
            auto* lower = new QLineSeries;
            // The lower edge repeats each upper x at the baseline, so the area fills down to zero
            // or to the log axis minimum; the axes must already exist.
            for (const QPointF& p : upper->points())
                lower->append(p.x(), baseline());
            auto* area = new QAreaSeries(upper, lower);
            QColor color = pen.color();
            area->setPen(pen);
            color.setAlpha(70);
            area->setBrush(color);
            attach(area, first, series.title);
        }
        // Only the first run carries the legend entry; later runs of the same series are hidden
        // from the legend.
        first = false;
    }
}

void GraphChart::addBars() {
    auto* bars = new QBarSeries;
    const double base = baseline();
    for (std::size_t s = 0; s < data_.series.size(); ++s) {
        auto* set = new QBarSet(data_.series[s].title);
        set->setColor(seriesColor(s));
        set->setBorderColor(seriesColor(s).darker(130));
        for (const auto& v : data_.series[s].values)
            set->append(data_.plotted(v).value_or(base));
        bars->append(set);
    }
    bars->setBarWidth(0.8);
    addSeries(bars);
    bars->attachAxis(xAxis_);
    bars->attachAxis(yAxis_);
}

void GraphChart::addTrendSeries() {
    const Style style = CKVTGraph::style(data_.chartType);
    std::vector<DepthEffect::Shape> shapes;
    if (style == Style::Bar) {
        addBars();
        const auto count = static_cast<double>(data_.series.size());
        // The depth shapes split 0.8 of a category between the series: with 2 series, the first
        // spans i-0.4 to i and the second spans i to i+0.4.
        const double width = 0.8 / count;
        for (std::size_t s = 0; s < data_.series.size(); ++s) {
            DepthEffect::Shape shape{seriesColor(s), {}, {}};
            for (std::size_t i = 0; i < data_.series[s].values.size(); ++i) {
                if (const auto v = data_.plotted(data_.series[s].values[i]))
                    shape.bars.emplace_back(QPointF(i - 0.4 + s * width, baseline()),
                                            QPointF(i - 0.4 + (s + 1) * width, *v));
            }
            shapes.push_back(std::move(shape));
        }
    } else {
        for (std::size_t s = 0; s < data_.series.size(); ++s) {
            addRuns(data_.series[s], QPen(seriesColor(s), 2), style != Style::Line);
            DepthEffect::Shape shape{seriesColor(s), runsOf(data_, data_.series[s]), {}};
            if (style == Style::Step) {
                for (auto& run : shape.runs)
                    run = stepsOf(run);
            }
            shapes.push_back(std::move(shape));
        }
    }
    // The first series on the chart serves as the mapping for the depth faces, since it is
    // attached to both axes.
    if (CKVTGraph::hasDepth(data_.chartType) && !series().isEmpty())
        depth_->setShapes(std::move(shapes), series().front());
}

void GraphChart::addSizeDistribution() {
    const GraphSeries* upper = nullptr;
    const GraphSeries* lower = nullptr;
    for (const GraphSeries& s : data_.series) {
        if (s.role == GraphSeries::Role::UpperLimit)
            upper = &s;
        if (s.role == GraphSeries::Role::LowerLimit)
            lower = &s;
    }
    // The band: where both limits are given in neighbouring channels.
    if (upper && lower) {
        auto* top = new QLineSeries;
        auto* bottom = new QLineSeries;
        // Ends the current band. A band with at least two points becomes an area hidden from the
        // legend; a shorter one is deleted. A fresh pair of series is always started, which is why
        // the last pair is deleted after the loop.
        const auto closeBand = [&] {
            if (top->count() > 1) {
                auto* band = new QAreaSeries(top, bottom);
                band->setPen(Qt::NoPen);
                band->setBrush(QColor(60, 170, 80, 70));
                attach(band, false, QString());
            } else {
                delete top;
                delete bottom;
            }
            top = new QLineSeries;
            bottom = new QLineSeries;
        };
        for (std::size_t i = 0; i < upper->values.size(); ++i) {
            const auto u = data_.plotted(upper->values[i]);
            const auto l = data_.plotted(lower->values[i]);
            if (u && l) {
                top->append(static_cast<double>(i), *u);
                bottom->append(static_cast<double>(i), *l);
            } else {
                closeBand();
            }
        }
        closeBand();
        delete top;
        delete bottom;
    }
    // The limits are added after the band, and the test runs after the limits.
    for (const GraphSeries& s : data_.series) {
        switch (s.role) {
        case GraphSeries::Role::UpperLimit:
            addRuns(s, QPen(QColor(30, 120, 50), 3), false);
            break;
        case GraphSeries::Role::LowerLimit:
            addRuns(s, QPen(QColor(30, 120, 50), 3, Qt::DashLine), false);
            break;
        default:
            break;
        }
    }
    for (const GraphSeries& s : data_.series) {
        if (s.role == GraphSeries::Role::Test)
            addRuns(s, QPen(testColor(), 3), false);
    }
}

} // namespace corvane::charts
