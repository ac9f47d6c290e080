/*
 * Builds a modeless form that edits the document's graph settings: nine field lists (X and Y1 to
 * Y8), four chart check boxes and a list of standard graphs. showGraph copies the document's
 * CKVTGraph into the widgets in three cases: when the form opens, when a standard graph is
 * applied, and when the document reports changed graph settings. OnApply reads the widgets back
 * into a CKVTGraph and hands it to the document. Closing by either route runs OnApply first, so
 * the last choices are kept.
 */
#include "views/CKVTGraphPropertiesDialog.h"

#include "app/App.h"
#include "codes/ViewFormat.h"
#include "text/Str.h"
#include "viewdoc/CKVTDoc.h"
#include "viewdoc/StandardGraph.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::gui {

CKVTGraphPropertiesDialog::CKVTGraphPropertiesDialog(App& app, CKVTDoc& doc, QWidget* parent)
    : QDialog(parent), app_(app), doc_(doc), standard_(new QComboBox(this)),
      threeD_(new QCheckBox(tr("3D"), this)), bar_(new QCheckBox(tr("Bar"), this)),
      area_(new QCheckBox(tr("Area"), this)), log_(new QCheckBox(tr("Log"), this)) {
    setObjectName(QStringLiteral("CKVTGraphPropertiesDialog"));
    setWindowTitle(builtinText(Str::GraphPropertiesTitle));
    // Index 0 of every field list is this empty entry, meaning no field; the document's field p
    // appears at index p + 1.
    QStringList names{QString()};
    for (int p = 0; p < doc_.fieldCount(); ++p)
        names << doc_.field_title(p);

    auto* fields = new QFormLayout;
    // lists_ has nine slots: slot 0 becomes X with object name "x", and slot 3, for example,
    // becomes "y3" labelled Y3.
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        auto* list = new QComboBox(this);
        list->setObjectName(i == 0 ? QStringLiteral("x") : QStringLiteral("y%1").arg(i));
        list->addItems(names);
        list->setMaxVisibleItems(20);
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(28);
        fields->addRow(i == 0 ? tr("X") : tr("Y%1").arg(i), list);
        lists_[i] = list;
    }
    auto* flags = new QGroupBox(tr("Chart"), this);
    auto* flagLayout = new QVBoxLayout(flags);
    for (QCheckBox* box : {threeD_, bar_, area_, log_})
        flagLayout->addWidget(box);
    threeD_->setObjectName(QStringLiteral("threeD"));
    bar_->setObjectName(QStringLiteral("bar"));
    area_->setObjectName(QStringLiteral("area"));
    log_->setObjectName(QStringLiteral("log"));

    standard_->setObjectName(QStringLiteral("standardGraphs"));
    for (const StandardGraph& g : StandardGraph::all())
        standard_->addItem(builtinText(g.name));
    // Nothing is selected at first, so the placeholder shows and choosing any entry, even the
    // first, counts as a choice.
    standard_->setCurrentIndex(-1);
    standard_->setPlaceholderText(tr("Select a Standard Graph"));
    auto* standardBox = new QGroupBox(tr("Select a Standard Graph"), this);
    auto* standardLayout = new QVBoxLayout(standardBox);
    standardLayout->addWidget(standard_);

    auto* right = new QVBoxLayout;
    right->addWidget(flags);
    right->addWidget(standardBox);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(fields, 1);
    columns->addLayout(right);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* apply = buttons->addButton(QDialogButtonBox::Apply);
    apply->setObjectName(QStringLiteral("apply"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("close"));
    connect(apply, &QPushButton::clicked, this, &CKVTGraphPropertiesDialog::OnApply);
    connect(close, &QPushButton::clicked, this, &CKVTGraphPropertiesDialog::OnClose);
    // activated fires on the user's choice only, including a choice of the entry already shown, so
    // a standard graph can be applied again.
    connect(standard_, &QComboBox::activated, this, &CKVTGraphPropertiesDialog::OnStandardGraph);
    connect(&doc_, &CKVTDoc::viewsUpdated, this, &CKVTGraphPropertiesDialog::OnUpdate);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);
    // The widgets show the document's settings before the form first appears.
    showGraph();
}

void CKVTGraphPropertiesDialog::showGraph() {
    const CKVTGraph& g = doc_.graph();
    // Each list shows the entry the document stores for its slot, index 0 being no field.
    for (std::size_t i = 0; i < lists_.size(); ++i)
        lists_[i]->setCurrentIndex(g.entry(i));
    threeD_->setChecked(g.three_d);
    bar_->setChecked(g.bar);
    area_->setChecked(g.area);
    log_->setChecked(g.log);
}

void CKVTGraphPropertiesDialog::OnUpdate(Hint hint) {
    // The chart commands of the menu change the flags while the window is open.
    if (hint == Hint::GraphSettingsChanged)
        showGraph();
}

void CKVTGraphPropertiesDialog::OnStandardGraph(int index) {
    // The document applies the chosen standard graph using the field set of the app's current view
    // format. The widgets are then refreshed from the result, so the form shows the new settings
    // at once, without Apply.
    doc_.apply_standard_graph(index, codes::view_code_fields(app_.viewFormat));
    showGraph();
}

void CKVTGraphPropertiesDialog::OnApply() {
    // One entry per list, zero-initialized. max(0, …) turns -1 (no current item) into 0, the empty
    // entry, so an unselected Y list stores no field.
    std::array<int, 9> entries{};
    for (std::size_t i = 0; i < lists_.size(); ++i)
        entries[i] = std::max(0, lists_[i]->currentIndex());
    doc_.setGraph(CKVTGraph::fromEntries(entries, threeD_->isChecked(), area_->isChecked(), bar_->isChecked(),
                                         log_->isChecked()));
}

// close() raises a close event, so closeEvent applies the choices on this path too.
void CKVTGraphPropertiesDialog::OnClose() { close(); }

void CKVTGraphPropertiesDialog::closeEvent(QCloseEvent* event) {
    // "Close" and the window's own close button both apply first.
    OnApply();
    // Accepting always lets the window close; applying cannot hold it open.
    event->accept();
}

} // namespace corvane::gui
