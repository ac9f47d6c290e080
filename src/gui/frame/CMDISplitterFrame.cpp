/*
 * Hosts one view document in a vertical splitter: widget 0 is the swappable upper pane and widget
 * 1 is the CKVTView test list, created by OnNewDocument or OnOpenDocument. The frame owns the
 * CKVTDoc through a unique_ptr. It tracks the modeless details and graph-properties windows with
 * QPointers, which become null when those windows are destroyed, so each opens at most once and
 * its open state can be reported. Every save goes through saveTo, which turns the document's
 * runtime_error into a warning. Send View and Send Data save into a temp folder and hand the file
 * to xdg-email.
 */
#include "frame/CMDISplitterFrame.h"

#include "app/App.h"
#include "codes/ViewFormat.h"
#include "reports/CKVTTestReportForm.h"
#include "reports/CReferenceForm.h"
#include "text/Str.h"
#include "views/CKVTGraphPropertiesDialog.h"
#include "views/CKVTGraphReportView.h"
#include "views/CKVTGraphView.h"
#include "views/CKVTRecordDlg.h"
#include "views/CKVTView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <stdexcept>

namespace corvane::gui {

namespace {

// Counts new documents across all frames of the run, giving the titles …1, …2 and so on; it is
// never decremented.
int untitledCount = 0;
const QString viewFilter = QStringLiteral("Corvane-View (*.kvt)");

} // namespace

CMDISplitterFrame::CMDISplitterFrame(App& app)
    : app_(app), doc_(std::make_unique<CKVTDoc>(app.database, app.texts, app.registry)),
      splitter_(new QSplitter(Qt::Vertical, this)), upperPane_(new QWidget(splitter_)),
      view_(nullptr) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);
    // The upper pane stays empty (height 0) until a graph or sheet is shown in it.
    upperPane_->setObjectName(QStringLiteral("CViewEmpty"));
    // Index 0 of the splitter is always the upper pane, and togglePane replaces the widget at that
    // index.
    splitter_->addWidget(upperPane_);
}

CMDISplitterFrame::~CMDISplitterFrame() {
    // The details form and the list refer to the document, which goes
    // before the frame's child widgets would: end them first.
    delete details_.data();
    delete graphProperties_.data();
    // The upper pane's views hold the document too, so they are deleted here as well. doc_ is
    // destroyed with the members right after this body, well before ~QWidget would delete the
    // remaining children.
    delete upperPane_;
    delete view_;
}

CKVTRecordDlg* CMDISplitterFrame::details() const { return details_.data(); }

// The QPointer reads null once the dialog is destroyed, so this turns false again after the form
// closes.
bool CMDISplitterFrame::detailsOpen() const { return !details_.isNull(); }

void CMDISplitterFrame::OnNewDocument(const QString& importFile) {
    // The document gets the code fields of the application's current view format before the list
    // is created on it.
    doc_->OnNewDocument(codes::view_code_fields(app_.viewFormat));
    view_ = new CKVTView(app_, *doc_, importFile, splitter_);
    splitter_->addWidget(view_);
    // Sizes {0, 1}: the upper pane takes no height and the list takes all of it.
    splitter_->setSizes({0, 1});
    connect(view_, &CKVTView::detailsRequested, this, &CMDISplitterFrame::OnDetails);
    // The title is the application title plus the next count; for example, the third new view gets
    // the application title followed by 3.
    setTitle(QStringLiteral("%1%2").arg(builtinText(Str::ApplicationTitle)).arg(++untitledCount));
}

bool CMDISplitterFrame::OnOpenDocument(const QString& path, QString* error) {
    // On failure nothing is created, path_ stays empty, and the caller reports error.
    if (!doc_->OnOpenDocument(path, error))
        return false;
    path_ = QFileInfo(path).absoluteFilePath();
    view_ = new CKVTView(app_, *doc_, QString(), splitter_);
    splitter_->addWidget(view_);
    splitter_->setSizes({0, 1});
    connect(view_, &CKVTView::detailsRequested, this, &CMDISplitterFrame::OnDetails);
    setTitle(QFileInfo(path).fileName());
    return true;
}

void CMDISplitterFrame::setTitle(const QString& title) {
    title_ = title;
    setWindowTitle(title);
}

bool CMDISplitterFrame::saveTo(const QString& path) {
    try {
        // Only std::runtime_error is caught. The message is shown with the path and false is
        // returned, leaving path_ and the title unchanged.
        doc_->OnSaveDocument(path);
    } catch (const std::runtime_error& e) {
        QMessageBox::warning(this, builtinText(Str::ApplicationTitle),
                             tr("Unable to write %1:\n%2").arg(path, QString::fromUtf8(e.what())));
        return false;
    }
    return true;
}

void CMDISplitterFrame::save() {
    // An unnamed document has no path, so Save behaves as Save As.
    if (path_.isEmpty()) {
        saveAs();
        return;
    }
    saveTo(path_);
}

void CMDISplitterFrame::saveAs() {
    // The document's own file, or its title as a file name.
    const QString suggested = !path_.isEmpty()                                        ? path_
                              : title_.endsWith(QStringLiteral(".kvt"), Qt::CaseInsensitive) ? title_
                                                                                        : title_ + QStringLiteral(".kvt");
    QString path = QFileDialog::getSaveFileName(this, tr("Save View"), suggested, viewFilter);
    // An empty path means the user cancelled the dialog.
    if (path.isEmpty())
        return;
    // The extension is added when the user typed none, so "results" becomes "results.kvt"; the
    // check ignores case, so "A.KVT" is kept as it is.
    if (!path.endsWith(QStringLiteral(".kvt"), Qt::CaseInsensitive))
        path += QStringLiteral(".kvt");
    // The path, the title and the recent-file signal change only once the write has succeeded.
    if (saveTo(path)) {
        path_ = path;
        setTitle(QFileInfo(path).fileName());
        Q_EMIT savedAs(path);
    }
}

void CMDISplitterFrame::sendByMail(const QString& fileName) {
    const QString mailer = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    // The attachment must outlive this call: the mail program reads it later.
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                               .filePath(QStringLiteral("corvane-view-mail"));
    // mkpath also succeeds when the folder already exists; every send uses this same folder.
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(fileName);
    // The file is written before the mail program is checked, so without a mail program the user
    // still has the file and is told where it is.
    if (!saveTo(file))
        return;
    if (mailer.isEmpty()) {
        QMessageBox::information(this, builtinText(Str::ApplicationTitle),
                                 tr("No mail program is set up (xdg-email was not found).\n"
                                    "The file was saved as %1; attach it to a mail by hand.").arg(file));
        return;
    }
    auto* process = new QProcess(this);
    // The process is a child of the frame and is deleted later once it finishes; a crash or a
    // non-zero exit code shows the attach-by-hand message with the file path.
    connect(process, &QProcess::finished, this, [this, process, file](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status != QProcess::NormalExit || code != 0)
            QMessageBox::information(this, builtinText(Str::ApplicationTitle),
                                     tr("No mail program is set up for this desktop.\n"
                                        "The file was saved as %1; attach it to a mail by hand.").arg(file));
    });
    // Runs xdg-email --attach with the file and does not wait for it to finish.
    process->start(mailer, {QStringLiteral("--attach"), file});
}

void CMDISplitterFrame::OnSendView() {
    // The view goes out without the test data, because the data flag is cleared before saving.
    doc_->setSaveData(false);
    const QString name = title_.endsWith(QStringLiteral(".kvt")) ? title_ : title_ + QStringLiteral(".kvt");
    sendByMail(name);
}

void CMDISplitterFrame::OnSendData() {
    // The flag is on only for the save inside sendByMail, which runs before sendByMail returns,
    // and is cleared right after, so later Save commands write the view alone.
    doc_->setSaveData(true);
    sendByMail(CKVTDoc::dataAttachmentTitle(title_));
    doc_->setSaveData(false);
}

void CMDISplitterFrame::OnDetails() {
    // An open form is only brought to the front, so each frame has at most one.
    if (details_) {
        details_->raise();
        details_->activateWindow();
        return;
    }
    details_ = new CKVTRecordDlg(app_, *doc_, this);
    details_->setAttribute(Qt::WA_DeleteOnClose);
    // Queued so the handlers run after the dialog is fully destroyed, when the QPointer already
    // reads null and detailsOpen reports false.
    connect(details_, &QObject::destroyed, this, &CMDISplitterFrame::detailsChanged, Qt::QueuedConnection);
    details_->show();
    // Lets the main window disable the Details command while the form is open.
    Q_EMIT detailsChanged();
}

void CMDISplitterFrame::togglePane(int kind) {
    // Asking for the kind already shown empties the pane, so choosing the trend graph twice
    // returns to EmptyPane.
    const int shown = kind == paneKind_ ? EmptyPane : kind;
    // A report sheet's edits are saved before the sheet is replaced; if saving fails, the pane and
    // its kind stay as they are.
    if (auto* sheet = qobject_cast<CKVTTestReportForm*>(upperPane_); sheet && !sheet->saveEdits())
        return;
    QWidget* pane = nullptr;
    switch (shown) {
    case SizeDistributionPane:
        pane = new CKVTGraphReportView(app_, *doc_);
        break;
    case TrendGraphPane:
        pane = new CKVTGraphView(app_, *doc_);
        break;
    case FirstReportSheetPane:
    case FirstReportSheetPane + 1:
    case FirstReportSheetPane + 2:
    case FirstReportSheetPane + 3:
        // Sheet numbers start at 1: kind 3 is sheet 1 and kind 6 is sheet 4.
        pane = new CKVTTestReportForm(app_.database, app_.texts, *doc_, shown - FirstReportSheetPane + 1, app_.printer());
        break;
    case ReferencePane:
        pane = new CReferenceForm(app_.database, app_.texts);
        break;
    default:
        // An empty pane: nothing drawn, no height.
        pane = new QWidget;
        pane->setObjectName(QStringLiteral("CViewEmpty"));
        break;
    }
    // replaceWidget hands back the previous pane, which the frame deletes at once; that pane's
    // view also held the document.
    QWidget* old = splitter_->replaceWidget(0, pane);
    delete old;
    upperPane_ = pane;
    paneKind_ = shown;
    // The height shared by both panes is at least paneHeight + 1, so the list keeps at least one
    // pixel even in a tiny frame. For example, a 600 px splitter with a 5 px handle gives 595,
    // split into 250 and 345.
    const int total = std::max(splitter_->height() - splitter_->handleWidth(), paneHeight + 1);
    splitter_->setSizes(shown == EmptyPane ? QList<int>{0, total} : QList<int>{paneHeight, total - paneHeight});
    // The main window re-checks the View commands on this signal and gives a new trend graph its
    // context menu.
    Q_EMIT paneChanged();
}

CKVTGraphView* CMDISplitterFrame::trendGraph() const { return qobject_cast<CKVTGraphView*>(upperPane_); }

CKVTGraphReportView* CMDISplitterFrame::sizeDistribution() const {
    return qobject_cast<CKVTGraphReportView*>(upperPane_);
}

QWidget* CMDISplitterFrame::focusedPane() const {
    const QWidget* focus = QApplication::focusWidget();
    // Only a focus inside the upper pane counts; a focus in the list or elsewhere gives null, and
    // Print and Copy then act on the list.
    return focus && upperPane_ && (focus == upperPane_ || upperPane_->isAncestorOf(focus)) ? upperPane_ : nullptr;
}

bool CMDISplitterFrame::trendGraphActive() const { return trendGraph() && focusedPane(); }

CKVTGraphPropertiesDialog* CMDISplitterFrame::graphProperties() const { return graphProperties_.data(); }

void CMDISplitterFrame::OnGraphProperties() {
    if (graphProperties_) {
        graphProperties_->raise();
        graphProperties_->activateWindow();
        return;
    }
    graphProperties_ = new CKVTGraphPropertiesDialog(app_, *doc_, this);
    graphProperties_->setWindowFlag(Qt::Window);
    graphProperties_->setAttribute(Qt::WA_DeleteOnClose);
    // Queued for the same reason as the details form: the QPointer reads null by the time the main
    // window re-checks the Properties command.
    connect(graphProperties_, &QObject::destroyed, this, &CMDISplitterFrame::graphPropertiesChanged,
            Qt::QueuedConnection);
    graphProperties_->show();
    Q_EMIT graphPropertiesChanged();
}

void CMDISplitterFrame::OnCreateEmpty() { doc_->createEmpty(); }

void CMDISplitterFrame::closeEvent(QCloseEvent* event) {
    auto* sheet = qobject_cast<CKVTTestReportForm*>(upperPane_);
    // The details form is asked first and the sheet second; if the form refuses to close, the
    // sheet is not asked and the frame stays open.
    if ((details_ && !details_->close()) || (sheet && !sheet->saveEdits())) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace corvane::gui
