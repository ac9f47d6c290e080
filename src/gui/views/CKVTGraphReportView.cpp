#include "views/CKVTGraphReportView.h"

#include "GraphChart.h"
#include "app/App.h"
#include "graphs/SizeDistributionData.h"
#include "testdb/DatabaseError.h"
#include "testdb/RowSet.h"
#include "viewdoc/CKVTDoc.h"

#include <QApplication>
#include <QChartView>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::gui {

namespace {

// Texts of reference system n are numbered 1000 + n (name) and 1100 + n (explanation).
constexpr int referenceNames = 1000;
constexpr int referenceExplanations = 1100;

} // namespace

CKVTGraphReportView::CKVTGraphReportView(App& app, CKVTDoc& doc, QWidget* parent)
    : QWidget(parent), app_(app), doc_(doc), reference_(new QLabel(this)), chart_(new charts::GraphChart) {
    setObjectName(QStringLiteral("CKVTGraphReportView"));
    auto* view = new QChartView(chart_, this);
    view->setRenderHint(QPainter::Antialiasing);
    reference_->setObjectName(QStringLiteral("referenceSystem"));
    reference_->setTextFormat(Qt::PlainText);
    reference_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 0);
    layout->setSpacing(2);
    layout->addWidget(reference_);
    layout->addWidget(view, 1);
    connect(&doc_, &CKVTDoc::viewsUpdated, this, &CKVTGraphReportView::OnUpdate);
    redraw();
}

QString CKVTGraphReportView::referenceText() const { return reference_->text(); }

void CKVTGraphReportView::OnUpdate(Hint hint) {
    if (SizeDistributionData::redrawsOn(hint))
        redraw();
}

void CKVTGraphReportView::redraw() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString reference;
    try {
        chart_->draw(SizeDistributionData::of(doc_, app_.database, app_.texts));
        const RowSet* current = doc_.currentRecord();
        const QVariant id = current && !current->atEnd() ? current->value(QStringLiteral("ReferenceID")) : QVariant();
        if (!id.isNull() && id.toInt() > 1)
            reference = app_.texts.text_translation(referenceNames + id.toInt()) + QStringLiteral(": ") +
                        app_.texts.text_translation(referenceExplanations + id.toInt());
    } catch (const DatabaseError&) {
        chart_->draw(GraphData{});
    }
    reference_->setText(reference);
    reference_->setVisible(!reference.isEmpty());
    QApplication::restoreOverrideCursor();
}

} // namespace corvane::gui
