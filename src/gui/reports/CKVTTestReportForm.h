#pragma once
// A report sheet in the side pane: the controls of one of the four sheets,
// bound to the document's current test. Edits are saved into the test they
// were typed for when the current test is about to change (hint 6), when
// the pane closes and when printing starts; an entry that cannot be read
// keeps the form on its test and names the field. Print and Print Preview
// give the three-page laboratory report of the test.

#include "views/TestRecordEditor.h"

#include <QWidget>

#include <functional>
#include <map>

class QPrinter;

namespace corvane {
class CKVTDoc;
struct ReportField;
class TestDatabase;
class TextTable;
enum class Hint : int;
} // namespace corvane

namespace corvane::gui {

class CKVTTestReportForm : public QWidget {
    Q_OBJECT
public:
    // `printer` is the one the user set up, shared by every print job.
    CKVTTestReportForm(TestDatabase& db, const TextTable& texts, CKVTDoc& doc, int sheet, QPrinter& printer,
                       QWidget* parent = nullptr);
    ~CKVTTestReportForm() override;

    int sheet() const { return sheet_; }
    // The control bound to `column`; null when the sheet has none.
    QWidget* control(const QString& column) const;
    const TestRecordEditor& editor() const { return editor_; }

    // Saves the typed values into their test. False, after telling the
    // user once, when they could not be saved.
    bool saveEdits();
    // Who is told why a save failed (a message box unless replaced).
    void setProblemHandler(std::function<void(const QString&)> handler) { problem_ = std::move(handler); }

    // Saves, then prints the report onto `printer`; `paper` adds the page
    // decoration. False when the entries could not be saved or there is no test.
    bool print(QPrinter& printer, bool paper);
    void OnFilePrint();
    void OnFilePrintPreview();

private:
    void OnUpdate(Hint hint);
    void showCurrentTest();
    QWidget* makeControl(const ReportField& field);

    TestDatabase& db_;
    const TextTable& texts_;
    CKVTDoc& doc_;
    const int sheet_;
    QPrinter& printer_;
    TestRecordEditor editor_;
    std::map<QString, QWidget*> controls_;
    std::function<void(const QString&)> problem_;
};

} // namespace corvane::gui
