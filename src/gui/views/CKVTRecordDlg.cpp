/*
 * Builds the "Test Record Details" form from a grid of line edits, one per database column, keyed
 * by column name in fields_. A TestRecordEditor holds the shown test. showValues copies the
 * editor's texts into every field, and the date and reference edits feed typed text back into it.
 * save writes the editor and queues a TestsChanged broadcast. Four paths save first, and a failed
 * save stops each of them: show_test, a refresh in onHint, Enter in an edited field, and
 * closeEvent. The document reaches the form through the callback given to setDetailsWindow, which
 * closeEvent and the destructor clear.
 */
#include "views/CKVTRecordDlg.h"

#include "app/App.h"
#include "text/Str.h"
#include "viewdoc/CKVTDoc.h"
#include "viewdoc/DocumentRegistry.h"
#include "viewdoc/Hint.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <algorithm>

namespace corvane::gui {

namespace {

// Size suffixes of the eight ISO rows, in row order, appended to the count column names: the "14"
// row reads TotalCount14 and Stage1Count14 to Stage3Count14. isoLabels holds the same rows'
// captions.
const char* const isoSizes[] = {"4", "6", "14", "21", "25", "38", "50", "68"};
const char* const isoLabels[] = {"4 µm(c)", "6 µm(c)", "14 µm(c)", "21 µm(c)",
                                 "25 µm(c)", "38 µm(c)", "50 µm(c)", "70 µm(c)"};
// Range suffixes for the five NAS rows and class columns: "25_50" gives NASTotalCount25_50,
// NASStage2Count25_50 and NAS_CLASS_25_50.
const char* const nasRanges[] = {"5_15", "15_25", "25_50", "50_100", "100"};
const char* const nasLabels[] = {"5-15 µm (6-14 µm(c))", "15-25 µm (14-21 µm(c))",
                                 "25-50 µm (21-38 µm(c))", "50-100 µm (38-70 µm(c))",
                                 "100+ µm (>70 µm(c))"};
// Heads over the count grids: column 1 holds the totals, and columns 2 to 4 hold stages 1 to 3.
const char* const stageColumns[] = {"Average", "Stage 1", "Stage 2", "Stage 3"};

QLabel* heading(const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

CKVTRecordDlg::CKVTRecordDlg(App& app, CKVTDoc& doc, QWidget* parent)
    : QDialog(parent), app_(app), doc_(doc), editor_(app.database) {
    setWindowTitle(builtinText(Str::TestRecordDetails));
    setModal(false);
    auto* top = new QGridLayout;
    // Caption and column name pairs; the column name becomes the field's object name and its key
    // in fields_.
    const struct {
        const char* label;
        const char* column;
    } general[] = {{"ID", "ID"},
                   {"Serial Number", "Machine"},
                   {"Test Number", "TestNumber"},
                   {"Date", "DateTime"},
                   {"Test Reference", "TestRef"},
                   {"ISO 4406 Code", "ISO_Code"},
                   {"NAS1638/AS4059E-1", "NAS_Class"},
                   {"RH%", "RH"},
                   {"Temperature deg. C", "Temperature"}};
    int row = 0;
    for (const auto& g : general) {
        const int column = row < 5 ? 0 : 2;
        const int line = row < 5 ? row : row - 5;
        top->addWidget(new QLabel(QString::fromUtf8(g.label)), line, column);
        addField(top, line, column + 1, QLatin1String(g.column));
        ++row;
    }
    auto* as4059 = new QGroupBox(QStringLiteral("AS4059E-2 Classes"));
    auto* as4059Layout = new QGridLayout(as4059);
    addField(as4059Layout, 0, 0, QStringLiteral("AS4059"));
    top->addWidget(as4059, 4, 2, 1, 2);

    // Both keys were added by the loop above; value() would return null for a missing key.
    date_ = fields_.value(QStringLiteral("DateTime"));
    reference_ = fields_.value(QStringLiteral("TestRef"));
    // addField makes every field read-only; only these two become editable, and the colouring loop
    // below relies on that.
    for (QLineEdit* edit : {date_, reference_}) {
        edit->setReadOnly(false);
        edit->setMaxLength(TestRecordEditor::maxTextLength);
    }
    date_->setPlaceholderText(QStringLiteral("YYYY-MM-DD HH:MM:SS"));
    // textEdited reports the user's typing only, not the setText calls in showValues, so loading a
    // test does not mark the editor modified.
    connect(date_, &QLineEdit::textEdited, this, [this](const QString& t) { editor_.setDateText(t); });
    connect(reference_, &QLineEdit::textEdited, this, [this](const QString& t) { editor_.setReference(t); });
    // Enter finishes the field: the edits are saved and the next field takes over.
    for (QLineEdit* edit : {date_, reference_})
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            // When the save fails the warning has been shown and the focus stays in the field.
            if (saveEdits())
                focusNextChild();
        });

    auto* iso = new QGroupBox(QStringLiteral("ISO Counts / 100ml"));
    auto* isoGrid = new QGridLayout(iso);
    for (int s = 0; s < 4; ++s)
        isoGrid->addWidget(heading(stageColumns[s]), 0, s + 1);
    for (int i = 0; i < 8; ++i) {
        isoGrid->addWidget(new QLabel(QString::fromUtf8(isoLabels[i])), i + 1, 0);
        const QString size = QLatin1String(isoSizes[i]);
        // Row i + 1 holds the total in column 1 and the three stage counts in columns 2 to 4.
        addField(isoGrid, i + 1, 1, QStringLiteral("TotalCount") + size);
        for (int s = 1; s <= 3; ++s)
            addField(isoGrid, i + 1, s + 1, QStringLiteral("Stage%1Count").arg(s) + size);
    }

    auto* nas = new QGroupBox(QStringLiteral("NAS1638/AS4059E-1 Counts / 100ml"));
    auto* nasGrid = new QGridLayout(nas);
    for (int s = 0; s < 4; ++s)
        nasGrid->addWidget(heading(stageColumns[s]), 0, s + 1);
    for (int i = 0; i < 5; ++i) {
        nasGrid->addWidget(new QLabel(QString::fromUtf8(nasLabels[i])), i + 1, 0);
        const QString range = QLatin1String(nasRanges[i]);
        addField(nasGrid, i + 1, 1, QStringLiteral("NASTotalCount") + range);
        for (int s = 1; s <= 3; ++s)
            addField(nasGrid, i + 1, s + 1, QStringLiteral("NASStage%1Count").arg(s) + range);
    }

    auto* classes = new QGroupBox(QStringLiteral("NAS1638/AS4059E-1 Classes"));
    auto* classGrid = new QGridLayout(classes);
    classGrid->addWidget(new QLabel(QStringLiteral("Class")), 1, 0);
    const char* const classHeads[] = {"5-15", "15-25", "25-50", "50-100", "100+"};
    for (int i = 0; i < 5; ++i) {
        classGrid->addWidget(heading(classHeads[i]), 0, i + 1);
        // One class field per NAS range, all on row 1 under their heads.
        addField(classGrid, 1, i + 1, QStringLiteral("NAS_CLASS_") + QLatin1String(nasRanges[i]));
    }

    auto* print = new QPushButton(QStringLiteral("Print..."));
    print->setObjectName(QStringLiteral("print1130"));
    // No default button: Enter belongs to the fields.
    print->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, &CKVTRecordDlg::OnPrint);

    auto* layout = new QGridLayout(this);
    layout->addLayout(top, 0, 0, 1, 2);
    layout->addWidget(iso, 1, 0, 2, 1);
    layout->addWidget(nas, 1, 1);
    layout->addWidget(classes, 2, 1);
    layout->addWidget(print, 3, 1, Qt::AlignRight);

    // Values that cannot be edited look so, and Tab and Enter pass them by.
    for (QLineEdit* edit : std::as_const(fields_)) {
        if (!edit->isReadOnly())
            continue;
        edit->setFocusPolicy(Qt::ClickFocus);
        QPalette palette = edit->palette();
        // The base takes the window colour, so the read-only fields blend into the form and only
        // the two editable ones look like inputs.
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        edit->setPalette(palette);
    }

    // The document calls this to show a test; the bool tells it whether the form moved to that
    // test.
    doc_.setDetailsWindow([this](const QString& id) { return show_test(id); });
    connect(&doc_, &CKVTDoc::viewsUpdated, this, &CKVTRecordDlg::onHint);
    // With no current test ID but a current row, that row's ID is shown. Otherwise the test ID is
    // passed as it is; an empty one fails to parse, and show_test falls back to the current row.
    show_test(doc_.currentTestId().isEmpty() && doc_.currentRow() >= 0
                  ? QString::number(doc_.idAt(doc_.currentRow()))
                  : doc_.currentTestId());
}

// The document must no longer call back into this form once it is gone.
CKVTRecordDlg::~CKVTRecordDlg() { doc_.setDetailsWindow({}); }

QLineEdit* CKVTRecordDlg::addField(QGridLayout* grid, int row, int column, const QString& name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setReadOnly(true);
    // Wide enough for ten digits in the field's own font.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    grid->addWidget(edit, row, column);
    fields_.insert(name, edit);
    return edit;
}

std::optional<QString> CKVTRecordDlg::save() {
    // Read before save, so the broadcast depends on whether there were edits: an unmodified editor
    // saves without telling the documents.
    const bool changed = editor_.modified();
    auto failure = editor_.save();
    // Every document shows the saved values once the current step is over
    // (the form may be gone by then; the program is not).
    if (!failure && changed) {
        DocumentRegistry& registry = app_.registry;
        // Queued on the app object with the registry captured by reference. The broadcast runs
        // after the current call stack has unwound, even if this form has been deleted meanwhile.
        QMetaObject::invokeMethod(&app_, [&registry] { registry.broadcast(Hint::TestsChanged); },
                                  Qt::QueuedConnection);
    }
    return failure;
}

bool CKVTRecordDlg::saveEdits() {
    const auto failure = save();
    if (!failure)
        return true;
    QMessageBox::warning(this, builtinText(Str::TestRecordDetails),
                         tr("The changes to test %1 could not be saved:\n%2").arg(editor_.id()).arg(*failure));
    return false;
}

bool CKVTRecordDlg::show_test(const QString& idText) {
    // A failed save stops here: the shown test stays and the caller gets false, so the document
    // can keep its current test.
    if (!saveEdits())
        return false;
    bool ok = false;
    // Whitespace is trimmed. Text that is not a number, or an ID that cannot be loaded, falls back
    // to the document's current row; with no current row, no further load is tried.
    const qint64 id = idText.trimmed().toLongLong(&ok);
    if (!ok || !editor_.load(id)) {
        if (doc_.currentRow() >= 0)
            editor_.load(doc_.idAt(doc_.currentRow()));
    }
    // Values are shown even after a failed load, so the form reflects whatever the editor now
    // holds.
    showValues();
    return true;
}

void CKVTRecordDlg::showValues() {
    for (auto it = fields_.cbegin(); it != fields_.cend(); ++it)
        it.value()->setText(editor_.text(it.key()));
    date_->setText(editor_.dateText());
    reference_->setText(editor_.reference());
    // Without a loaded test, the two editable fields are disabled.
    date_->setEnabled(editor_.loaded());
    reference_->setEnabled(editor_.loaded());
}

void CKVTRecordDlg::onHint(Hint hint) {
    switch (hint) {
    case Hint::CurrentTestChanging: // show_test saves, and keeps the test when it cannot
    case Hint::CurrentTestChanged:
    case Hint::DetailsWindowClosed:
        break;
    default: {
        // A refresh: keep the edits by saving them first, then show the
        // same test again as the database now has it.
        if (!saveEdits())
            break;
        // Taken after the save, so the reload shows the saved state of the same test.
        const qint64 id = editor_.id();
        show_test(QString::number(id));
        break;
    }
    }
}

void CKVTRecordDlg::reject() {
    // Escape closes the form like its close box, keeping the edits.
    close();
}

void CKVTRecordDlg::closeEvent(QCloseEvent* event) {
    // An unmodified editor closes without a save.
    if (editor_.modified()) {
        const auto failure = save();
        // Only a failed save asks. Discard closes and drops the edits; Cancel, or closing the
        // question box, keeps the form open.
        if (failure &&
            QMessageBox::question(this, builtinText(Str::TestRecordDetails),
                                  tr("The changes to test %1 cannot be saved:\n%2\n\nClose and discard them?")
                                      .arg(editor_.id())
                                      .arg(*failure),
                                  QMessageBox::Discard | QMessageBox::Cancel) != QMessageBox::Discard) {
            event->ignore();
            return;
        }
    }
    // The callback is cleared before the close goes on; then the views learn that the form is
    // gone.
    doc_.setDetailsWindow({});
    event->accept();
    doc_.update_all_views(Hint::DetailsWindowClosed);
}

void CKVTRecordDlg::OnPrint() {
    // The dialog configures the app's shared printer, so its choices stay for later prints.
    QPrintDialog dialog(&app_.printer(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    app_.printer().setDocName(builtinText(Str::RecordDetails));
    QPainter painter(&app_.printer());
    // Fit the form into the printable area, keeping its proportions.
    const QRect page = QRect(0, 0, app_.printer().width(), app_.printer().height());
    // A 600 x 900 form on a 4800 x 6600 page gives min(8, 7.33) = 7.33: the form is drawn 4400
    // wide and shifted (4800 − 4400) / 2 = 200 to the right.
    const double scale = std::min(double(page.width()) / width(), double(page.height()) / height());
    painter.translate((page.width() - width() * scale) / 2, 0);
    painter.scale(scale, scale);
    // Draws the form and its child widgets through the scaled painter; the page is finished when
    // the painter is destroyed at the end of the method.
    render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

} // namespace corvane::gui
