/*
 * Shows the document's size-distribution chart under a list that ties the current test to a
 * reference system. redraw builds the chart from SizeDistributionData, then reads the test's
 * stored ReferenceID from the Log table to select the list entry and show that system's
 * explanation. OnReferenceChosen stores a new choice, broadcasts TestsChanged and redraws.
 * Document hints that SizeDistributionData marks as relevant trigger redraw. Printing loads the
 * current test into a TestRecordEditor by ID and hands it to ReportPrinter.
 */
#include "views/CKVTGraphReportView.h"

#include "GraphChart.h"
#include "app/App.h"
#include "graphs/ReferenceSystem.h"
#include "graphs/SizeDistributionData.h"
#include "reports/ReportPrinter.h"
#include "text/Str.h"
#include "viewdoc/DocumentRegistry.h"
#include "testdb/DatabaseError.h"
#include "testdb/RowSet.h"
#include "viewdoc/CKVTDoc.h"
#include "views/PrintCommands.h"
#include "views/TestRecordEditor.h"

#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QLabel>
#include <QPrinter>
#include <QVBoxLayout>

namespace corvane::gui {

CKVTGraphReportView::CKVTGraphReportView(App& app, CKVTDoc& doc, QWidget* parent)
    : QWidget(parent), app_(app), doc_(doc), list_(new QComboBox(this)), reference_(new QLabel(this)),
      chart_(new charts::GraphChart) {
    setObjectName(QStringLiteral("CKVTGraphReportView"));
    // A click anywhere in the pane makes Print and Print Preview its commands.
    setFocusPolicy(Qt::ClickFocus);
    // chart_ is shown through this view; redraw only replaces the chart's data, never the view.
    auto* view = new QChartView(chart_, this);
    view->setRenderHint(QPainter::Antialiasing);
    reference_->setObjectName(QStringLiteral("referenceSystem"));
    reference_->setTextFormat(Qt::PlainText);
    reference_->setWordWrap(true);
    list_->setObjectName(QStringLiteral("referenceList"));
    list_->addItems(ReferenceSystem::names(app_.texts));
    list_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(tr("Reference System:"), this));
    choice->addWidget(list_);
    choice->addWidget(reference_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 0);
    layout->setSpacing(2);
    layout->addLayout(choice);
    layout->addWidget(view, 1);
    connect(list_, &QComboBox::activated, this, &CKVTGraphReportView::OnReferenceChosen);
    connect(&doc_, &CKVTDoc::viewsUpdated, this, &CKVTGraphReportView::OnUpdate);
    redraw();
}

QString CKVTGraphReportView::referenceText() const { return reference_->text(); }

void CKVTGraphReportView::OnUpdate(Hint hint) {
    if (SizeDistributionData::redrawsOn(hint))
        redraw();
}

void CKVTGraphReportView::redraw() {
    // The wait cursor is set and restored as a pair; both the drawn path and the DatabaseError
    // path reach the restore below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString explanation;
    // Stays -1 in three cases: no current test, a null ReferenceID, or a database error. The list
    // then shows no selection.
    int entry = -1;
    try {
        chart_->draw(SizeDistributionData::of(doc_, app_.database, app_.texts));
        if (const RowSet* current = currentTest()) {
            // Read from the table: the list may just have changed it.
            const QVariant id = app_.database.scalar(QStringLiteral("SELECT \"ReferenceID\" FROM \"Log\" WHERE \"ID\" = ?"),
                                                     {current->value(QStringLiteral("ID"))});
            if (!id.isNull()) {
                // Stored IDs count from 1: ID 1 selects entry 0 and ID 3 selects entry 2. Only IDs
                // above 1 get an explanation, so ID 1 leaves the label empty.
                entry = id.toInt() - 1;
                if (id.toInt() > 1)
                    explanation = ReferenceSystem::explanation(app_.texts, id.toInt());
            }
        }
    } catch (const DatabaseError&) {
        // On a database failure the chart is cleared and, with entry still -1, the list shows no
        // choice.
        chart_->draw(GraphData{});
    }
    // Guards IDs that have no list entry, such as ID 0 (entry -1) or an ID past the list's count.
    list_->setCurrentIndex(entry >= 0 && entry < list_->count() ? entry : -1);
    // Without a current test there is nothing to tie, so the list is disabled.
    list_->setEnabled(currentTest() != nullptr);
    reference_->setText(explanation);
    QApplication::restoreOverrideCursor();
}

void CKVTGraphReportView::OnReferenceChosen(int entry) {
    const RowSet* current = currentTest();
    if (!current)
        return;
    try {
        // On failure the warning is shown, but the broadcast and redraw still run. The list
        // therefore returns to the value the database actually holds.
        ReferenceSystem::tie(app_.database, current->value(QStringLiteral("ID")).toLongLong(), entry);
    } catch (const DatabaseError& e) {
        QMessageBox::warning(this, builtinText(Str::ApplicationTitle), e.text());
    }
    // Every list shows the test's new value; this pane draws the new band.
    app_.registry.broadcast(Hint::TestsChanged);
    redraw();
}

const RowSet* CKVTGraphReportView::currentTest() const {
    const RowSet* current = doc_.currentRecord();
    // A record set positioned past its last row counts as having no current test.
    return current && !current->atEnd() ? current : nullptr;
}

bool CKVTGraphReportView::print(QPrinter& printer, bool paper) const {
    const RowSet* current = currentTest();
    if (!current)
        return false;
    // The report comes from a fresh load of the test by its ID, not from the values of the
    // document's row.
    TestRecordEditor editor(app_.database);
    try {
        // A test that cannot be loaded gives false and no page.
        if (!editor.load(current->value(QStringLiteral("ID")).toLongLong()))
            return false;
        printer.setDocName(builtinText(Str::LaboratoryTestReport));
        return ReportPrinter(app_.database, app_.texts).print(printer, editor, paper);
    } catch (const DatabaseError&) {
        // The list shows the database's complaint; nothing is printed.
        return false;
    }
}

void CKVTGraphReportView::OnFilePrint() {
    // Without a current test the command does nothing. The lambda's paper flag reaches print
    // unchanged and decides the page decoration.
    if (currentTest())
        PrintCommands::print(app_.printer(), this, [this](QPrinter& printer, bool paper) { print(printer, paper); });
}

void CKVTGraphReportView::OnFilePrintPreview() {
    if (currentTest())
        PrintCommands::preview(app_.printer(), this,
                               [this](QPrinter& printer, bool paper) { print(printer, paper); });
}

} // namespace corvane::gui
