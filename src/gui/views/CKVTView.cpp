/*
 * Shows the document's tests in a table under three rows of filter boxes per column (equals, from,
 * to) and runs the list commands: delete, import, export, print, PDF and copy. buildColumns
 * rebuilds the columns and their boxes from the app's chosen fields. A box's values are read
 * lazily on a worker thread the first time a box of that column drops down, tagged with
 * listGeneration_ so results for replaced lists are dropped. Choosing a filter or clicking a
 * header goes to the document, whose viewsUpdated hints come back through onHint to rebuild,
 * refill or reselect. Longer database work runs through LongOperation on its own connection to the
 * database path. Labels, table and boxes are placed by hand in resizeEvent and placeFilterBoxes,
 * lined up with the header sections.
 */
#include "views/CKVTView.h"

#include "app/App.h"
#include "app/FileFilter.h"
#include "app/LongOperation.h"
#include "app/WaitCursor.h"
#include "codes/ViewFormat.h"
#include "exchange/ExchangeText.h"
#include "exchange/RecordExporter.h"
#include "exchange/RecordImporter.h"
#include "testdb/OwnConnection.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"
#include "viewdoc/CKVTDoc.h"
#include "viewdoc/Hint.h"
#include "views/DateFilterPicker.h"
#include "views/FilterComboBox.h"
#include "views/ImportFeedback.h"
#include "views/ListPreviewDlg.h"
#include "views/ListPrinter.h"
#include "views/TestListModel.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTableView>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace corvane::gui {

namespace {

// Captions of the three filter rows, indexed by row number like the boxes and labels_.
const char* const rowLabels[] = {"  =", ">,=", "<,="};

// A PDF as a high-resolution printer makes it.
constexpr int pdfDotsPerInch = 1200;

// A filter list as a worker read it.
struct LoadedList {
    // A worker's result: an empty error means values holds the column's list.
    QStringList values;
    QString error;
};

// Maps this view's row to the document's; any row that is not Equals or From becomes To.
CKVTDoc::FilterRow docRow(CKVTView::FilterRow row) {
    switch (row) {
    case CKVTView::EqualsRow: return CKVTDoc::FilterRow::Equals;
    case CKVTView::FromRow: return CKVTDoc::FilterRow::From;
    case CKVTView::ToRow: break;
    }
    return CKVTDoc::FilterRow::To;
}

// The query's chosen text for a row and field position; value() gives an empty string past the
// list's end, which means no choice.
QString chosenText(const CKVTQuery& query, CKVTView::FilterRow row, int position) {
    const QStringList& list = row == CKVTView::EqualsRow ? query.equalsTexts
                              : row == CKVTView::FromRow ? query.fromTexts
                                                         : query.toTexts;
    return list.value(position);
}

} // namespace

CKVTView::CKVTView(App& app, CKVTDoc& doc, const QString& importFile, QWidget* parent)
    : QWidget(parent), app_(app), doc_(doc), model_(new TestListModel(doc, this)),
      table_(new QTableView(this)), importFile_(importFile) {
    // One caption per filter row, placed at the left margin by resizeEvent.
    for (int r = 0; r < 3; ++r) {
        labels_[r] = new QLabel(QString::fromLatin1(rowLabels[r]), this);
        labels_[r]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    table_->setObjectName(QStringLiteral("list195"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setAlternatingRowColors(true);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    table_->verticalHeader()->hide();
    // Fixed row heights: the list never measures its rows, however many there are.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are the font's height plus 6 px.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setSectionsClickable(true);
    table_->horizontalHeader()->setHighlightSections(false);
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, &CKVTView::onHeaderClicked);
    // Keeps widths_ in step with the user's resizing and moves the boxes along with the sections.
    connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column >= 0 && column < widths_.size())
            widths_[column] = size;
        placeFilterBoxes();
    });
    // Scrolling moves the sections, so the boxes are placed again to stay above their columns.
    connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &CKVTView::placeFilterBoxes);
    connect(table_, &QTableView::activated, this, [this] {
        // Enter or a double click asks for details only when exactly one row is selected.
        if (table_->selectionModel()->selectedRows().size() == 1)
            Q_EMIT detailsRequested();
    });
    connect(table_, &QTableView::customContextMenuRequested, this, &CKVTView::onContextMenu);
    // Delete acts only while the table itself has the focus.
    auto* del = new QShortcut(QKeySequence(QKeySequence::Delete), table_);
    del->setContext(Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, &CKVTView::OnDelete);
    // A row that becomes current makes its test the document's current test.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // The details form may keep its test (unsaved edits): the
                // selection goes back to it once this change is over.
                if (!selecting_ && current.isValid() &&
                    !doc_.set_current_test(QString::number(model_->keyAt(current.row()))))
                    QMetaObject::invokeMethod(this, &CKVTView::selectCurrentTest, Qt::QueuedConnection);
            });
    connect(&doc_, &CKVTDoc::viewsUpdated, this, &CKVTView::onHint);
    // Columns and boxes exist before the view is first shown.
    buildColumns();
}

CKVTView::~CKVTView() = default;

int CKVTView::rowHeight() const {
    // A real filter box sets the row height when there is one; otherwise it is the font height
    // plus 10.
    return boxes_.empty() ? fontMetrics().height() + 10 : boxes_.front()[0]->sizeHint().height();
}

FilterComboBox* CKVTView::filterBox(FilterRow row, int column) const {
    // A column out of range gives null.
    if (column < 0 || column >= static_cast<int>(boxes_.size()))
        return nullptr;
    return boxes_[static_cast<std::size_t>(column)][row];
}

void CKVTView::buildColumns() {
    // Painting is off while boxes are deleted and rebuilt, and on again once widths are set.
    table_->setUpdatesEnabled(false);
    for (auto& set : boxes_) {
        // The boxes are deleted here even though this view is their parent, so no box of a removed
        // column survives until the view goes.
        for (FilterComboBox* box : set)
            delete box;
    }
    boxes_.clear();
    model_->setChosenFields(app_.listViewFields);
    const QList<int>& positions = model_->columnPositions();
    // One slot per column: nullopt means the values are not read yet, and loading_ marks a read in
    // flight.
    values_.assign(static_cast<std::size_t>(positions.size()), std::nullopt);
    loading_.assign(values_.size(), false);
    // Any worker still reading for the old columns finds a different generation on arrival and
    // drops its result.
    ++listGeneration_;
    widths_.clear();
    const QFontMetrics fm = table_->horizontalHeader()->fontMetrics();
    for (int c = 0; c < positions.size(); ++c) {
        // A hidden key column gets width 0 and invisible boxes.
        const bool hidden = c == 0 && model_->hasHiddenKey();
        // The start width is the header title plus 25 px; computeWidths widens it for cell texts
        // and box choices.
        widths_ << (hidden ? 0 : fm.horizontalAdvance(doc_.field_title(positions[c])) + 25);
        std::array<FilterComboBox*, 3> set{};
        for (int r = 0; r < 3; ++r) {
            auto* box = new FilterComboBox(this);
            // Object names carry row and column: for column 2 the Equals box is "filter3002", the
            // From box "filter1002" and the To box "filter2002".
            box->setObjectName(QStringLiteral("filter%1").arg((r == EqualsRow ? 3000 : r == FromRow ? 1000 : 2000) + c));
            // A value may be typed (Enter applies it) as well as chosen;
            // typed text is taken as it is, never completed.
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setCompleter(nullptr);
            // The empty first entry stands for no filter.
            box->addItem(QString());
            const QString chosen = chosenText(doc_.query(), static_cast<FilterRow>(r), positions[c]);
            // The choice alone; the list is read when the box first drops down.
            if (!chosen.isEmpty()) {
                box->addItem(chosen);
                box->setCurrentIndex(1);
            }
            box->setVisible(!hidden);
            connect(box, &FilterComboBox::aboutToDropDown, this, [this, box, c] {
                // Values already read fill the box at once; otherwise the read starts, and the box
                // is filled when the values arrive.
                if (values_[static_cast<std::size_t>(c)])
                    fillFilterList(box, c);
                else
                    loadFilterList(c);
            });
            connect(box, &QComboBox::activated, this,
                    [this, box, c, r] { onFilterChosen(static_cast<FilterRow>(r), c, box); });
            // Enter in typed text applies it just as choosing it from the list does.
            connect(box->lineEdit(), &QLineEdit::returnPressed, this,
                    [this, box, c, r] { onFilterChosen(static_cast<FilterRow>(r), c, box); });
            // Date columns get a picker on their from and to boxes only; a picked date applies
            // like a chosen value.
            if (r != EqualsRow &&
                doc_.fields()[static_cast<std::size_t>(positions[c])].type == ColumnType::Date)
                attachDatePicker(box, r == FromRow ? DateBound::From : DateBound::To,
                                 [this, box, c, r] { onFilterChosen(static_cast<FilterRow>(r), c, box); });
            set[static_cast<std::size_t>(r)] = box;
        }
        boxes_.push_back(set);
    }
    // Column 0 holds the key when the model has a hidden key.
    table_->setColumnHidden(0, model_->hasHiddenKey());
    // New columns: no width of whatever column stood at an index before.
    computeWidths(false);
    showSortIndicator();
    table_->setUpdatesEnabled(true);
    // The resize call lays out the labels, table and new boxes for the new row height.
    selectCurrentTest();
    resizeEvent(nullptr);
}

void CKVTView::computeWidths(bool keepUserWidths) {
    const QFontMetrics fm = table_->fontMetrics();
    // Only the first 50 rows are measured, so widths cost the same however long the list is.
    const int rows = std::min(50, model_->rowCount());
    for (int c = 0; c < widths_.size(); ++c) {
        if (c == 0 && model_->hasHiddenKey())
            continue;
        int width = widths_[c];
        for (int row = 0; row < rows; ++row) {
            const int text = fm.horizontalAdvance(model_->cellText(row, c));
            // A column widens when a text leaves it less than 15 px, and then to text + 25. Width
            // 100 with a 90 px text becomes 115; an 80 px text leaves it at 100.
            if (width < text + 15)
                width = text + 25;
        }
        // Room for each filter box's choice and its arrow.
        for (const FilterComboBox* box : boxes_[static_cast<std::size_t>(c)])
            width = std::max(width, box->widthFor(box->currentText()));
        // Never narrower than the user made it.
        widths_[c] = keepUserWidths ? std::max(width, table_->horizontalHeader()->sectionSize(c)) : width;
    }
    // With the header's signals blocked, the resize handler does not run once per column; the
    // boxes are placed once below.
    const QSignalBlocker block(table_->horizontalHeader());
    for (int c = 0; c < widths_.size(); ++c)
        table_->setColumnWidth(c, widths_[c]);
    placeFilterBoxes();
}

void CKVTView::loadFilterList(int column) {
    const auto c = static_cast<std::size_t>(column);
    // One read per column at a time: a list already read or still being read is not read again.
    if (values_[c] || loading_[c])
        return;
    loading_[c] = true;
    // Copied by value, because the worker must not touch the document's field list.
    const FieldDescription field = doc_.fields()[static_cast<std::size_t>(model_->columnPositions()[column])];
    // The worker opens its own read-only connection by path instead of sharing app_.database
    // across threads.
    const QString path = app_.database.path();
    auto* watcher = new QFutureWatcher<LoadedList>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, c, column, generation = listGeneration_] {
        watcher->deleteLater();
        // A result for lists rebuilt by buildColumns or reset by prepareFilterLists since the read
        // began is dropped without touching loading_, which those calls reset themselves.
        if (generation != listGeneration_)
            return;
        const LoadedList list = watcher->result();
        loading_[c] = false;
        // The list arrives at no particular moment: a failure is told in the
        // status bar, not in a window, and the next drop-down tries again.
        if (!list.error.isEmpty()) {
            Q_EMIT statusMessage(list.error);
            return;
        }
        values_[c] = list.values;
        for (FilterComboBox* box : boxes_[c]) {
            const bool open = box->view()->isVisible();
            fillFilterList(box, column);
            // An open list shows its values at their size.
            if (open) {
                box->hidePopup();
                box->showPopup();
            }
        }
    });
    watcher->setFuture(QtConcurrent::run([path, field] {
        LoadedList list;
        // OwnConnection returns the error text, empty on success. list is read on this thread only
        // after finished, when the worker has ended.
        list.error = OwnConnection::run(path, TestDatabase::Access::ReadOnly, [&](TestDatabase& db) {
            list.values = CKVTDoc::read_filter_list(db, field);
        });
        return list;
    }));
}

void CKVTView::fillFilterList(FilterComboBox* box, int column) {
    const auto& values = values_[static_cast<std::size_t>(column)];
    if (!values)
        return;
    const QString previous = box->currentText();
    // Blocked so clearing and refilling emit no index-change signals.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(*values); // the empty entry first, then the values
    // An empty list of values still leaves the empty entry.
    if (box->count() == 0)
        box->addItem(QString());
    const int index = box->findText(previous);
    // A choice that is not among the values, typed or earlier, is kept as an extra last entry
    // rather than lost. An empty or missing previous text selects entry 0.
    if (index < 0 && !previous.isEmpty()) {
        box->addItem(previous);
        box->setCurrentIndex(box->count() - 1);
    } else {
        box->setCurrentIndex(std::max(0, index));
    }
    // The list is as wide as its widest value, never narrower than the box.
    int widest = 0;
    const QFontMetrics fm = box->view()->fontMetrics();
    for (const QString& value : *values)
        widest = std::max(widest, fm.horizontalAdvance(value));
    // With a column 120 wide, a widest value of 200 px, an average character of 7 and a 16 px
    // scroll bar, the popup is at least max(120, 200 + 14 + 16) = 230.
    box->view()->setMinimumWidth(
        std::max(widths_.value(column), widest + 2 * fm.averageCharWidth() +
                                            box->style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
}

void CKVTView::prepareFilterLists() {
    // Drops every list read and every read in flight, so the next drop-down reads the values
    // again.
    std::fill(values_.begin(), values_.end(), std::nullopt);
    std::fill(loading_.begin(), loading_.end(), false);
    ++listGeneration_;
    for (auto& set : boxes_) {
        for (FilterComboBox* box : set) {
            // Each box keeps only its current choice, so the filters in force stay visible.
            const QString chosen = box->currentText();
            const QSignalBlocker block(box);
            box->clear();
            box->addItem(QString());
            if (!chosen.isEmpty()) {
                box->addItem(chosen);
                box->setCurrentIndex(1);
            }
        }
    }
}

void CKVTView::onFilterChosen(FilterRow row, int column, FilterComboBox* box) {
    const int position = model_->columnPositions()[column];
    // Compared with the query's text, not the box's former index, so an unchanged choice applies
    // nothing.
    const QString previous = chosenText(doc_.query(), row, position);
    if (box->currentText() == previous)
        return; // Enter on a value of the list also activates it
    try {
        WaitCursor wait;
        // setFilterText may throw DatabaseError. The box then goes back to the previous choice,
        // with signals blocked so nothing is applied again.
        doc_.setFilterText(docRow(row), position, box->currentText());
    } catch (const DatabaseError& e) {
        QMessageBox::warning(this, builtinText(Str::ApplicationTitle), e.text());
        const QSignalBlocker block(box);
        // A previous choice that is not in the list selects entry 0, then setEditText restores the
        // exact text.
        box->setCurrentIndex(std::max(0, box->findText(previous)));
        box->setEditText(previous);
    }
}

void CKVTView::onHeaderClicked(int column) {
    if (column < 0 || column >= model_->columnPositions().size())
        return;
    WaitCursor wait;
    const int position = model_->columnPositions()[column];
    // The sort goes by field name; the document's query then holds the field and direction that
    // showSortIndicator reads.
    doc_.sort_by_field(doc_.fields()[static_cast<std::size_t>(position)].name);
}

void CKVTView::showSortIndicator() {
    QHeaderView* header = table_->horizontalHeader();
    const int position = doc_.fieldPosition(doc_.query().sortField);
    // A sort field that is not among the shown columns hides the indicator.
    const int column = model_->columnPositions().indexOf(position);
    header->setSortIndicatorShown(column >= 0);
    // An empty sortDirection means ascending; any other text means descending.
    if (column >= 0)
        header->setSortIndicator(column, doc_.query().sortDirection.isEmpty() ? Qt::AscendingOrder
                                                                             : Qt::DescendingOrder);
}

void CKVTView::selectCurrentTest() {
    // A current row the model no longer has leaves the selection as it is.
    if (doc_.currentRow() < 0 || doc_.currentRow() >= model_->rowCount())
        return;
    // selecting_ tells the currentRowChanged handler that this move comes from the document, so it
    // does not set the current test again.
    selecting_ = true;
    // Column 1 when column 0 is hidden, so the current index sits on a visible cell.
    table_->selectionModel()->setCurrentIndex(model_->index(doc_.currentRow(), table_->isColumnHidden(0) ? 1 : 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selecting_ = false;
}

void CKVTView::onHint(Hint hint) {
    switch (hint) {
    case Hint::Repaint:
        showSortIndicator();
        selectCurrentTest();
        table_->viewport()->update();
        break;
    case Hint::GraphSettingsChanged:
    case Hint::CurrentTestChanging:
    case Hint::CurrentTestChanged:
        break;
    case Hint::ViewFormatChanged:
        // The graph series are reset to the new format's fields before the columns are rebuilt.
        doc_.set_default_graph_series(codes::view_code_fields(app_.viewFormat));
        buildColumns();
        break;
    case Hint::ChosenFieldsChanged:
        buildColumns();
        break;
    default:
        // Any other hint refreshes the list. A filter change keeps the lists already read; every
        // other change drops them.
        if (hint != Hint::FilterChanged)
            prepareFilterLists();
        // Widths grow for new texts but never drop below what the user set.
        computeWidths(true);
        selectCurrentTest();
        break;
    }
}

void CKVTView::resizeEvent(QResizeEvent*) {
    const int h = rowHeight();
    // With a row height of 24, the labels sit at y 0, 24 and 48 and the table starts at y 72.
    for (int r = 0; r < 3; ++r)
        labels_[r]->setGeometry(0, r * h, labelMargin, h);
    table_->setGeometry(labelMargin, 3 * h, std::max(0, width() - labelMargin), std::max(0, height() - 3 * h));
    placeFilterBoxes();
}

void CKVTView::placeFilterBoxes() {
    const int h = rowHeight();
    QHeaderView* header = table_->horizontalHeader();
    // Offset by the label margin and the table's frame, where the header sections start.
    const int left = labelMargin + table_->frameWidth();
    for (int c = 0; c < static_cast<int>(boxes_.size()); ++c) {
        const bool hidden = table_->isColumnHidden(c);
        const int x = left + header->sectionViewportPosition(c);
        const int w = header->sectionSize(c);
        for (int r = 0; r < 3; ++r) {
            FilterComboBox* box = boxes_[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            box->setGeometry(x, r * h, w, h);
            // Boxes of hidden, zero-width or scrolled-out columns are hidden; a column partly in
            // view keeps its boxes.
            box->setVisible(!hidden && w > 0 && x + w > left && x < width());
        }
    }
}

void CKVTView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show starts an import.
    if (shown_)
        return;
    shown_ = true;
    if (!importFile_.isEmpty()) {
        // After the window is on the screen: the import waits for its
        // worker with the events running, which no show event should do.
        QMetaObject::invokeMethod(this, [this, file = std::exchange(importFile_, QString())] {
            if (!importFrom(file))
                QMessageBox::warning(this, builtinText(Str::ApplicationTitle), tr("Unable to read %1.").arg(file));
        }, Qt::QueuedConnection);
    }
}

std::vector<qint64> CKVTView::selectedKeys() const {
    // Keys in the selection model's order.
    std::vector<qint64> keys;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        keys.push_back(model_->keyAt(index.row()));
    return keys;
}

void CKVTView::OnDelete() { deleteSelected(true); }

void CKVTView::deleteSelected(bool ask) {
    const std::vector<qint64> keys = selectedKeys();
    if (keys.empty())
        return;
    if (ask) {
        // The question carries the number of selected tests.
        const QString question =
            printfFormat(builtinText(Str::ConfirmDeletion), {QVariant(static_cast<int>(keys.size()))});
        if (QMessageBox::critical(this, builtinText(Str::ApplicationTitle), question,
                                  QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
            return;
    }
    // One transaction: all of the tests go or none, so there is no Cancel.
    LongOperation operation(this, printfFormat(builtinText(Str::DeletingTests), {static_cast<int>(keys.size())}),
                            false);
    // An empty error means every test was deleted; the work runs on LongOperation's connection to
    // the database path.
    const QString error = operation.run(app_.database.path(), [&keys](TestDatabase& db, OperationProgress& progress) {
        CKVTDoc::delete_tests(db, keys, &progress);
    });
    if (!error.isEmpty()) {
        QMessageBox::warning(this, builtinText(Str::ApplicationTitle), error);
        return;
    }
    // Views refresh only after a successful deletion.
    doc_.update_all_views(Hint::TestsDeleted);
    Q_EMIT statusMessage(printfFormat(builtinText(Str::DeletedCount), {static_cast<int>(keys.size())}));
}

void CKVTView::OnExportData() {
    QString selected;
    const QString path = QFileDialog::getSaveFileName(this, tr("Export Data"), QString(),
                                                      dialogFilter(builtinText(Str::DataFileFilter)), &selected);
    if (path.isEmpty())
        return;
    // The chosen filter decides the suffix, and a typed suffix wins: "data" with the CSV filter
    // becomes "data.csv", while "data.txt" stays as it is.
    const bool csv = selected.contains(QStringLiteral("*.csv"));
    const QString extension = csv ? QStringLiteral(".csv") : QStringLiteral(".kv2");
    exportTo(QFileInfo(path).suffix().isEmpty() ? path + extension : path);
}

bool CKVTView::exportTo(const QString& path) {
    // Written beside the file and put in its place only once whole: a
    // failed or cancelled export leaves no file and any earlier one as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        QMessageBox::warning(this, builtinText(Str::ApplicationTitle),
                             tr("Unable to write %1:\n%2").arg(path, file.errorString()));
        return false;
    }
    // The filter is taken before the worker starts, from the query in force now.
    const FilterQuery filter = doc_.filterQuery();
    bool whole = false;
    qint64 exported = 0;
    // Cancellable, unlike the deletion.
    LongOperation operation(this, printfFormat(builtinText(Str::ExportingTests), {doc_.recordCount()}), true);
    const QString error = operation.run(app_.database.path(), [&](TestDatabase& db, OperationProgress& progress) {
        whole = RecordExporter::write_records(db, filter, file, &progress);
        // The count reported afterwards is what progress shows as done when the writer returns.
        exported = progress.done();
    });
    // whole is false without an error when the export stopped early; that gets only a status
    // message.
    if (!error.isEmpty() || !whole) {
        file.cancelWriting();
        if (error.isEmpty())
            Q_EMIT statusMessage(printfFormat(builtinText(Str::CancelledNotWritten), {path}));
        else
            QMessageBox::warning(this, builtinText(Str::ApplicationTitle), error);
        return false;
    }
    // Only commit puts the file in place; when commit fails, the error is shown and false is
    // returned.
    if (!file.commit()) {
        QMessageBox::warning(this, builtinText(Str::ApplicationTitle),
                             tr("Unable to write %1:\n%2").arg(path, file.errorString()));
        return false;
    }
    Q_EMIT statusMessage(printfFormat(builtinText(Str::ExportedCount), {static_cast<int>(exported), path}));
    return true;
}

void CKVTView::OnImportData() {
    const QString path = QFileDialog::getOpenFileName(this, tr("Import Data"), QString(),
                                                      dialogFilter(QStringLiteral("Data Files (*.kv2)|*.kv2||")));
    if (!path.isEmpty() && !importFrom(path))
        QMessageBox::warning(this, builtinText(Str::ApplicationTitle), tr("Unable to read %1.").arg(path));
}

bool CKVTView::importFrom(const QString& path) {
    QFile file(path);
    // An unreadable file gives false, and the caller shows the message.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString name = QFileInfo(path).fileName();
    ImportFeedback feedback;
    ImportResult result;
    // The file is read and imported on the worker; the feedback is read
    // here only after the worker has ended.
    LongOperation operation(this, printfFormat(builtinText(Str::ImportingFile), {name}), true);
    const QString error = operation.run(app_.database.path(), [&](TestDatabase& db, OperationProgress& progress) {
        // The file is read on the worker; this stack frame owns it until run returns.
        const QString text = ExchangeText::decode(file.readAll());
        RecordImporter importer(db);
        importer.setProgress(&progress);
        result = importer.import_records(text, &feedback, 0);
    });
    // The tests committed before a failure or Cancel are there to be listed.
    app_.registry.broadcast(Hint::TestsChanged);
    if (!error.isEmpty()) {
        QMessageBox::warning(this, builtinText(Str::ApplicationTitle), error);
        // An error once the file is open still returns true: it has been shown here, so the caller
        // adds no "Unable to read".
        return true;
    }
    app_.showImportResult(name, result);
    const QString rejected = ImportFeedback::rejectedText(result);
    if (!rejected.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, builtinText(Str::ApplicationTitle), rejected, QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("importRejected"));
        // Each rejected record's reason goes into the box's detail text.
        box.setDetailedText(feedback.reasons().join(u'\n'));
        box.exec();
    }
    return true;
}

void CKVTView::OnFilePrint() {
    QPrintDialog dialog(&app_.printer(), this);
    // A cancelled dialog, or a page count the user declines, prints nothing.
    if (dialog.exec() == QDialog::Accepted && confirmPageCount(app_.printer()))
        print(app_.printer());
}

bool CKVTView::confirmPageCount(const QPrinter& printer) {
    const int pages = ListPrinter(doc_, *model_).pageCount(printer);
    // A list of up to pagesWithoutAsking pages prints without the question.
    return pages <= pagesWithoutAsking ||
           QMessageBox::question(this, builtinText(Str::ApplicationTitle),
                                 printfFormat(builtinText(Str::PrintManyPages), {pages}),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void CKVTView::OnFilePrintPreview() {
    // Pages are painted as they are shown: no question, however long the list.
    ListPreviewDlg preview(doc_, *model_, app_.printer().pageLayout(), this);
    // Accepting the preview goes on to the print dialog and its page-count question.
    if (preview.exec() == QDialog::Accepted)
        OnFilePrint();
}

void CKVTView::OnExportPdf() {
    QString path = QFileDialog::getSaveFileName(this, tr("Export PDF"), QString(), tr("PDF Files (*.pdf)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    // The page count is taken against the app printer's layout, the one the PDF uses.
    if (!confirmPageCount(app_.printer()))
        return;
    if (!printToPdf(path))
        QMessageBox::warning(this, builtinText(Str::ApplicationTitle), tr("Unable to write %1.").arg(path));
}

bool CKVTView::printToPdf(const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QPdfWriter pdf(&file);
    // Pages laid out like the app's printer, so the PDF pages match a print.
    pdf.setResolution(pdfDotsPerInch);
    pdf.setPageLayout(app_.printer().pageLayout());
    const int printed = print(pdf);
    // No page means nothing worth keeping; the file is not committed and the caller reports
    // failure.
    if (printed == 0)
        return false;
    // Fewer pages than the list has means Cancel in the progress window: the partial file is
    // dropped, and true keeps the caller from reporting an error.
    if (printed < ListPrinter(doc_, *model_).pageCount(pdf)) {
        file.cancelWriting();
        Q_EMIT statusMessage(printfFormat(builtinText(Str::CancelledNotWritten), {path}));
        return true;
    }
    return file.commit();
}

int CKVTView::print(QPagedPaintDevice& device) {
    const ListPrinter list(doc_, *model_);
    const int pages = list.pageCount(device);
    // Two pages or fewer print under a wait cursor without a progress window.
    if (pages <= 2) {
        WaitCursor wait;
        return list.print(device);
    }
    QProgressDialog progress(printfFormat(builtinText(Str::PrintingPages), {pages}), tr("Cancel"), 0, pages, this);
    progress.setObjectName(QStringLiteral("printProgress"));
    progress.setWindowTitle(builtinText(Str::ApplicationTitle));
    // Window-modal, and shown at once by the zero minimum duration.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setValue(0);
    // The callback returns false to stop after the page it was given.
    const int printed = list.print(device, [&progress](int page) {
        progress.setValue(page); // lets the window (and Cancel) respond
        return !progress.wasCanceled();
    });
    return printed;
}

void CKVTView::copySelection() {
    QStringList lines;
    const auto rows = table_->selectionModel()->selectedRows();
    for (const QModelIndex& index : rows) {
        QStringList cells;
        // Column 0 is skipped when it holds the hidden key. Cells are joined with tabs and rows
        // with newlines, in selection order.
        for (int c = model_->hasHiddenKey() ? 1 : 0; c < model_->columnCount(); ++c)
            cells << model_->cellText(index.row(), c);
        lines << cells.join(u'\t');
    }
    QApplication::clipboard()->setText(lines.join(u'\n'));
}

void CKVTView::onContextMenu(const QPoint& pos) {
    QMenu menu(this);
    menu.addAction(tr("Details"), this, &CKVTView::detailsRequested);
    menu.addAction(tr("Delete"), this, &CKVTView::OnDelete);
    // These two entries are shown but disabled.
    menu.addAction(tr("Trend Graph"))->setEnabled(false);
    menu.addAction(tr("Size Distribution Graph"))->setEnabled(false);
    menu.exec(table_->viewport()->mapToGlobal(pos));
}

} // namespace corvane::gui
