#pragma once
// The child window of a view document: an upper pane for one auxiliary view
// (a graph, a report sheet or the reference systems; empty until one is
// chosen) above the test list. It owns the document and carries out the document's commands.

#include "viewdoc/CKVTDoc.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QSplitter;

namespace corvane::gui {

class App;
class CKVTGraphPropertiesDialog;
class CKVTGraphReportView;
class CKVTGraphView;
class CKVTRecordDlg;
class CKVTView;

class CMDISplitterFrame : public QWidget {
    Q_OBJECT
public:
    explicit CMDISplitterFrame(App& app);
    ~CMDISplitterFrame() override;

    CKVTDoc& doc() { return *doc_; }
    const CKVTDoc& doc() const { return *doc_; }
    CKVTView* view() const { return view_; }
    CKVTRecordDlg* details() const;
    bool detailsOpen() const;
    // The kind of view in the upper pane; 0 while it is empty.
    static constexpr int EmptyPane = 0;
    static constexpr int SizeDistributionPane = 1;
    static constexpr int TrendGraphPane = 2;
    // Report sheets 1 to 4 are kinds FirstReportSheetPane to + 3.
    static constexpr int FirstReportSheetPane = 3;
    static constexpr int ReferencePane = 7;
    static constexpr int paneHeight = 250;
    int paneKind() const { return paneKind_; }
    // Shows that kind of view in the upper pane, or empties the pane when
    // it shows it already. A report sheet whose entries cannot be saved
    // stays (it has told the user why).
    void togglePane(int kind);
    QWidget* paneView() const { return upperPane_; }
    CKVTGraphView* trendGraph() const;
    CKVTGraphReportView* sizeDistribution() const;
    // The upper pane's view while it holds the keyboard focus, else null:
    // Print, Print Preview and Copy are its commands then.
    QWidget* focusedPane() const;
    bool trendGraphActive() const;

    // The graph properties window (one, modeless); raised when open.
    void OnGraphProperties();
    CKVTGraphPropertiesDialog* graphProperties() const;

    // New, unnamed view ("Corvane-View1", ...); `importFile` is imported when
    // the list is first shown.
    void OnNewDocument(const QString& importFile);
    bool OnOpenDocument(const QString& path, QString* error);
    QString path() const { return path_; }
    QString title() const { return title_; }

    bool saveTo(const QString& path);
    void save();
    void saveAs();
    void OnSendView();
    void OnSendData();
    void OnDetails();
    void OnCreateEmpty();

Q_SIGNALS:
    // The details form opened or went away (its command is disabled while open).
    void detailsChanged();
    // Saved under a new name (for the recent files).
    void savedAs(const QString& path);
    // The upper pane shows another view, or the properties window opened or closed.
    void paneChanged();
    void graphPropertiesChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setTitle(const QString& title);
    void sendByMail(const QString& fileName);

    App& app_;
    std::unique_ptr<CKVTDoc> doc_;
    QSplitter* splitter_;
    QWidget* upperPane_;
    CKVTView* view_;
    QPointer<CKVTRecordDlg> details_;
    QPointer<CKVTGraphPropertiesDialog> graphProperties_;
    int paneKind_ = EmptyPane;
    QString path_;
    QString title_;
};

} // namespace corvane::gui
