// `corvane graph [--standard K | --x FIELD --y FIELD...] [--where CONDITION]...
// [--log] [--bar] [--area] [--3d] -o FILE.png|FILE.svg|FILE.pdf`: the trend
// graph of the tests the conditions select, newest first as a new view
// lists them, drawn as the trend pane draws it.

#include "Commands.h"

#include "CliDatabase.h"
#include "WhereConditions.h"

#include "ChartPainter.h"
#include "codes/ViewFormat.h"
#include "graphs/TrendGraphData.h"
#include "lang/LanguageFile.h"
#include "lang/TextTable.h"
#include "settings/AppSettings.h"
#include "viewdoc/FilterQueryBuilder.h"
#include "viewdoc/StandardGraph.h"

#include <QCommandLineParser>

namespace corvane::cli {
namespace {

// The size passed to ChartPainter::save for every picture, whatever the file format.
const QSize pictureSize(1000, 600);

// Returns the index of the first field whose name equals `name` exactly, or -1 when none matches;
// a graph series stores this index.
int positionOf(const std::vector<FieldDescription>& fields, const QString& name) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// A standard graph by its number (0 .. 8) or its name ("ISO Counts").
int standardGraph(const QString& text) {
    // Text that parses as an integer is taken only as an index: "3" picks graph 3, while "12"
    // returns -1 without trying the names. Any other text is matched case-insensitively against
    // each graph's builtinText name.
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    const auto& graphs = StandardGraph::all();
    if (isNumber)
        return number >= 0 && number < static_cast<int>(graphs.size()) ? number : -1;
    for (std::size_t i = 0; i < graphs.size(); ++i) {
        if (builtinText(graphs[i].name).compare(text, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Lists every standard graph as its index followed by its quoted name, joined by commas, for both
// the --standard help and the unknown-graph error.
QString standardGraphNames() {
    QStringList names;
    const auto& graphs = StandardGraph::all();
    for (std::size_t i = 0; i < graphs.size(); ++i)
        names << QStringLiteral("%1 \"%2\"").arg(i).arg(builtinText(graphs[i].name));
    return names.join(QStringLiteral(", "));
}

} // namespace

int runGraph(CommandContext& ctx, const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Draw the trend graph of the tests (at most the newest 200 the conditions "
                       "select) to a PNG, SVG or PDF file. Without --standard or --x/--y it draws "
                       "the \"Default\" standard graph."));
    const QCommandLineOption standard(QStringLiteral("standard"),
                                      QStringLiteral("Standard graph K: ") + standardGraphNames() + u'.',
                                      QStringLiteral("K"));
    const QCommandLineOption x(QStringLiteral("x"), QStringLiteral("X field (default ID)."), QStringLiteral("FIELD"));
    const QCommandLineOption y(QStringLiteral("y"), QStringLiteral("Y field; may be repeated (at most 8)."),
                               QStringLiteral("FIELD"));
    const QCommandLineOption where(
        QStringLiteral("where"),
        QStringLiteral("Only tests whose FIELD equals VALUE (FIELD=VALUE), is at least VALUE "
                       "(FIELD>=VALUE) or at most VALUE (FIELD<=VALUE). May be repeated."),
        QStringLiteral("CONDITION"));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("Logarithmic Y axis."));
    const QCommandLineOption bar(QStringLiteral("bar"), QStringLiteral("Bar chart (with --area: step chart)."));
    const QCommandLineOption area(QStringLiteral("area"), QStringLiteral("Area chart."));
    const QCommandLineOption threeD(QStringLiteral("3d"), QStringLiteral("3D effect."));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write to FILE (.png, .svg or .pdf)."), QStringLiteral("FILE"));
    parser.addOptions({standard, x, y, where, log, bar, area, threeD, output});
    if (const auto code = ctx.parse(parser, QStringLiteral("graph"), args))
        return *code;
    if (!parser.positionalArguments().isEmpty())
        return ctx.fail(QStringLiteral("graph: unexpected argument '%1'").arg(parser.positionalArguments().front()),
                        ExitUsage);
    if (!parser.isSet(output))
        return ctx.fail(QStringLiteral("graph: give the picture's file with -o FILE.png, .svg or .pdf"), ExitUsage);
    const QString path = parser.value(output);
    // The file ending is checked before the database is opened, so a bad name fails at once with
    // exit 2.
    if (!charts::ChartPainter::knownFormat(path))
        return ctx.fail(QStringLiteral("graph: %1: the name must end in .png, .svg or .pdf").arg(path), ExitUsage);
    // --x alone is allowed; it yields just the X field as a series.
    if (parser.isSet(standard) && (parser.isSet(x) || parser.isSet(y)))
        return ctx.fail(QStringLiteral("graph: --standard and --x/--y exclude each other"), ExitUsage);
    if (parser.values(y).size() > 8)
        return ctx.fail(QStringLiteral("graph: at most 8 --y fields"), ExitUsage);
    // Without --standard, defaultGraph is used. A --standard value that neither numbers nor names
    // a graph gives -1 and exit 2 with the list of known graphs.
    const int chosen = parser.isSet(standard) ? standardGraph(parser.value(standard)) : StandardGraph::defaultGraph;
    if (chosen < 0)
        return ctx.fail(QStringLiteral("graph: unknown standard graph '%1'; known are %2")
                            .arg(parser.value(standard), standardGraphNames()),
                        ExitUsage);

    TestDatabase db;
    if (!openDatabase(ctx, db))
        return ExitFailure;
    try {
        const std::vector<FieldDescription> fields = FieldDescription::ofQueryLog(db);
        CKVTQuery query = allTestsQuery(fields);
        query.sortField = QStringLiteral("DateTime");
        query.sortDirection = CKVTQuery::descending();
        // A nonempty problem text from addConditions ends the command with exit 2 before anything
        // is read.
        if (const QString problem = addConditions(QStringLiteral("graph"), parser.values(where), fields, query);
            !problem.isEmpty())
            return ctx.fail(problem, ExitUsage);

        CKVTGraph graph;
        QStringList names;
        // With explicit fields, the first name is X (ID unless --x is given), followed by each --y
        // in order. For example, --y A --y B gives ID, A, B.
        if (parser.isSet(x) || parser.isSet(y)) {
            names << (parser.isSet(x) ? parser.value(x) : QStringLiteral("ID")) << parser.values(y);
        } else {
            const StandardGraph& g = StandardGraph::all()[static_cast<std::size_t>(chosen)];
            AppSettings settings;
            // The default standard graph takes its fields from the view format in the saved
            // settings. Any other standard graph uses ID as X followed by its yFields, and it
            // carries over its own log flag.
            names = chosen == StandardGraph::defaultGraph ? codes::view_code_fields(settings.readViewFormat())
                                                          : QStringList{QStringLiteral("ID")} + g.yFields;
            graph.log = g.log;
        }
        for (const QString& name : names) {
            const int position = positionOf(fields, name);
            if (position < 0) {
                // A standard graph draws the fields this database has.
                if (parser.isSet(x) || parser.isSet(y))
                    return ctx.fail(QStringLiteral("graph: '%1' is not a field of the test list").arg(name), ExitUsage);
                // Names this database lacks are skipped, so the series can end up shorter than the
                // name list, or even empty.
                continue;
            }
            graph.series.push_back(position);
        }
        // seriesCount follows the final series length, after any skipped names.
        graph.seriesCount = static_cast<std::int32_t>(graph.series.size());
        // --log can only add a logarithmic axis; a logarithmic standard graph stays so without it.
        graph.log = graph.log || parser.isSet(log);
        graph.bar = parser.isSet(bar);
        graph.area = parser.isSet(area);
        graph.three_d = parser.isSet(threeD);

        TextTable texts;
        LanguageFile::load(texts);
        const GraphData data = TrendGraphData::read(db, fields, FilterQueryBuilder(fields).build(query), graph, texts);
        // An empty text from save means success; otherwise the message is printed after "graph:"
        // with exit 1.
        if (const QString problem = charts::ChartPainter::save(data, path, pictureSize); !problem.isEmpty())
            return ctx.fail(QStringLiteral("graph: ") + problem);
        // The count reported is the number of categories in the graph data, one per test drawn.
        ctx.out << QStringLiteral("%1 tests drawn to %2").arg(data.categories.size()).arg(path) << Qt::endl;
    } catch (const DatabaseError& e) {
        return ctx.fail(QStringLiteral("graph: ") + e.text());
    }
    return ExitOk;
}

} // namespace corvane::cli
