/*
 * Builds and runs one sheet of a test report: an editable form whose fields come from
 * ReportForm::sheet, laid out as groups side by side in a scroll area. makeControl creates a
 * widget per field kind, and each widget writes its edits into editor_ under the field's column;
 * controls_ maps each column back to its widget. showCurrentTest loads the document's current test
 * into editor_ and fills the widgets with signals blocked. OnUpdate saves edits before the current
 * test changes and reloads afterwards. Printing saves first, and prints only a loaded test.
 */
#include "reports/CKVTTestReportForm.h"

#include "reports/NumberedList.h"
#include "reports/ReportForm.h"
#include "reports/ReportPrinter.h"
#include "reports/ReportValues.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"
#include "viewdoc/CKVTDoc.h"
#include "viewdoc/Hint.h"
#include "views/PrintCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace corvane::gui {

namespace {

// Rows of a group's column at most: as many as the side pane shows at
// once. A longer group is spread evenly over as many columns as it needs.
constexpr int maxRows = 6;

} // namespace

// texts_, doc_ and printer_ are kept as references, so those objects must outlive the form.
CKVTTestReportForm::CKVTTestReportForm(TestDatabase& db, const TextTable& texts, CKVTDoc& doc, int sheet,
                                       QPrinter& printer, QWidget* parent)
    : QWidget(parent), db_(db), texts_(texts), doc_(doc), sheet_(sheet), printer_(printer), editor_(db) {
    setObjectName(QStringLiteral("CKVTTestReportFormView%1").arg(sheet));
    // Warnings attach to the form only while it is visible; otherwise they open without a parent.
    problem_ = [this](const QString& text) { QMessageBox::warning(isVisible() ? this : nullptr, windowTitle(), text); };
    setWindowTitle(printfFormat(builtinText(Str::ReportSheetTitle), {sheet}));
    const ReportForm& form = ReportForm::sheet(sheet);

    // The groups stand side by side; the pane scrolls when it is narrow.
    auto* content = new QWidget;
    auto* groups = new QHBoxLayout(content);
    for (const ReportGroup& g : form.groups) {
        QWidget* box = g.title.isEmpty() ? new QWidget : new QGroupBox(g.title);
        // A long group continues in columns beside it, so that the whole
        // sheet fits the pane's height.
        auto* fields = new QGridLayout(box);
        const int count = static_cast<int>(g.fields.size());
        // For example, 14 fields give columns = (14 + 5) / 6 = 3 and rows = (14 + 2) / 3 = 5.
        // Places 0–4 go to grid column 0, places 5–9 to column 2 and places 10–13 to column 4. An
        // empty group gives 0 rows, but the loop never runs, so place % rows is never taken.
        const int columns = (count + maxRows - 1) / maxRows;
        const int rows = columns > 0 ? (count + columns - 1) / columns : 0;
        int place = 0;
        for (const ReportField& f : g.fields) {
            QWidget* control = makeControl(f);
            // If two fields share a column, the map keeps only the later control.
            controls_[f.column] = control;
            const int row = place % rows;
            // Each field takes two grid columns, one for the label and one for the control, which
            // is why the grid column is doubled.
            const int column = place / rows * 2;
            ++place;
            // A check box carries its own label, so it spans both grid columns.
            if (f.kind == ReportField::Kind::Check) {
                fields->addWidget(control, row, column, 1, 2);
                continue;
            }
            QString text = f.label;
            if (!f.unit.isEmpty())
                text += QStringLiteral(" (%1)").arg(f.unit);
            // A label shows "&" itself, never as a keyboard mark.
            auto* label = new QLabel(text.replace(u'&', QStringLiteral("&&")));
            label->setBuddy(control);
            fields->addWidget(label, row, column);
            fields->addWidget(control, row, column + 1);
        }
        // A stretching row below the last field keeps the fields packed at the top.
        fields->setRowStretch(rows, 1);
        groups->addWidget(box, 0, Qt::AlignTop);
    }
    auto* buttons = new QVBoxLayout;
    auto* print = new QPushButton(tr("Print..."));
    auto* preview = new QPushButton(tr("Print Preview"));
    print->setObjectName(QStringLiteral("print"));
    preview->setObjectName(QStringLiteral("printPreview"));
    connect(print, &QPushButton::clicked, this, &CKVTTestReportForm::OnFilePrint);
    connect(preview, &QPushButton::clicked, this, &CKVTTestReportForm::OnFilePrintPreview);
    buttons->addWidget(print);
    buttons->addWidget(preview);
    buttons->addStretch();
    groups->addLayout(buttons);
    groups->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Each update of the document's views goes to OnUpdate with its hint.
    connect(&doc_, &CKVTDoc::viewsUpdated, this, &CKVTTestReportForm::OnUpdate);
    showCurrentTest();
}

CKVTTestReportForm::~CKVTTestReportForm() {
    // Closing the pane keeps what was typed.
    saveEdits();
}

QWidget* CKVTTestReportForm::makeControl(const ReportField& f) {
    switch (f.kind) {
    case ReportField::Kind::Check: {
        auto* box = new QCheckBox(f.label);
        // clicked fires only on the user's clicks, not on setChecked. A tick stores "1" and an
        // untick stores "0".
        connect(box, &QCheckBox::clicked, this, [this, f](bool ticked) {
            editor_.setValue(f.column, ticked ? QStringLiteral("1") : QStringLiteral("0"), f.label);
        });
        return box;
    }
    case ReportField::Kind::List:
    case ReportField::Kind::Reference: {
        auto* box = new QComboBox;
        // The empty first entry stands for no value.
        box->addItem(QString());
        box->addItems(ReportValues(db_, texts_).entries(f));
        connect(box, &QComboBox::activated, this,
                [this, f](int index) { editor_.setValue(f.column, NumberedList::storedText(index - 1), f.label); });
        return box;
    }
    case ReportField::Kind::Notes: {
        auto* edit = new QPlainTextEdit;
        edit->setMaximumHeight(fontMetrics().lineSpacing() * 5);
        // textChanged also fires on setPlainText, but showCurrentTest blocks the widget's signals
        // while filling it.
        connect(edit, &QPlainTextEdit::textChanged, this,
                [this, edit, f] { editor_.setValue(f.column, edit->toPlainText(), f.label); });
        return edit;
    }
    case ReportField::Kind::Edit: {
        auto* edit = new QLineEdit;
        edit->setMaxLength(TestRecordEditor::maxTextLength);
        // textEdited fires only on the user's typing, not on setText.
        connect(edit, &QLineEdit::textEdited, this,
                [this, f](const QString& text) { editor_.setValue(f.column, text, f.label); });
        return edit;
    }
    case ReportField::Kind::Shown:
        break;
    }
    // Shown fields, and any kind the switch does not return for, get a read-only line edit.
    auto* shown = new QLineEdit;
    shown->setReadOnly(true);
    return shown;
}

QWidget* CKVTTestReportForm::control(const QString& column) const {
    const auto it = controls_.find(column);
    // Null for a column that has no control.
    return it == controls_.end() ? nullptr : it->second;
}

bool CKVTTestReportForm::saveEdits() {
    // Nothing was changed, so there is nothing to save and the call succeeds.
    if (!editor_.modified())
        return true;
    // save returns a problem text on failure and nothing on success.
    const auto problem = editor_.save();
    if (!problem)
        return true;
    if (problem_)
        problem_(printfFormat(builtinText(Str::ReportNotSaved), {editor_.id(), *problem}));
    // On failure the caller must not go on as if the entries were kept.
    return false;
}

void CKVTTestReportForm::OnUpdate(Hint hint) {
    // Saves before the document moves to another test.
    if (hint == Hint::CurrentTestChanging) {
        saveEdits();
        return;
    }
    // A form whose entries could not be saved stays on its test, so that
    // the corrected entries still go to the test they were typed for.
    if (!editor_.modified())
        showCurrentTest();
}

void CKVTTestReportForm::showCurrentTest() {
    bool ok = false;
    const qint64 id = doc_.currentTestId().toLongLong(&ok);
    // When currentTestId is not a number or does not load, the form falls back to the id of the
    // current row, or to -1 when no row is current.
    if (!ok || !editor_.load(id))
        editor_.load(doc_.currentRow() >= 0 ? doc_.idAt(doc_.currentRow()) : -1);
    const ReportValues values(db_, texts_);
    for (const ReportField& f : ReportForm::sheet(sheet_).fields()) {
        QWidget* w = control(f.column);
        // The blocker keeps the setters below from firing the control's handlers, which would
        // write the shown values back into editor_ as edits.
        const QSignalBlocker blocker(w);
        // With no test loaded, every control is disabled.
        w->setEnabled(editor_.loaded());
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            box->setChecked(values.ticked(editor_, f));
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            // A stored value's position p among the count - 1 real entries becomes combo index p +
            // 1, because index 0 is the empty entry.
            list->setCurrentIndex(NumberedList::position(editor_.value(f.column), list->count() - 1) + 1);
        } else if (auto* notes = qobject_cast<QPlainTextEdit*>(w)) {
            notes->setPlainText(editor_.value(f.column));
        } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
            line->setText(editor_.value(f.column));
            // A shown value (a code text of the test) is never cut off.
            if (line->isReadOnly())
                line->setMinimumWidth(line->fontMetrics().horizontalAdvance(line->text()) +
                                      line->fontMetrics().averageCharWidth() * 2);
        }
    }
}

bool CKVTTestReportForm::print(QPrinter& printer, bool paper) {
    // Refuses to print while entries are unsaved or no test is loaded.
    if (!saveEdits() || !editor_.loaded())
        return false;
    printer.setDocName(builtinText(Str::LaboratoryTestReport));
    return ReportPrinter(db_, texts_).print(printer, editor_, paper);
}

// The entries are saved before the print dialog or the preview opens: a
// report is never printed from entries that its test does not keep.
void CKVTTestReportForm::OnFilePrint() {
    // The print result is not checked here; the lambda discards it.
    if (saveEdits() && editor_.loaded())
        PrintCommands::print(printer_, this, [this](QPrinter& printer, bool paper) { print(printer, paper); });
}

void CKVTTestReportForm::OnFilePrintPreview() {
    if (saveEdits() && editor_.loaded())
        PrintCommands::preview(printer_, this, [this](QPrinter& printer, bool paper) { print(printer, paper); });
}

} // namespace corvane::gui
