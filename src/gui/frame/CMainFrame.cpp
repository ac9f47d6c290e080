/*
 * The application's main window. createActions builds every command once as a named QAction; the
 * menus, the toolbar and the graph's context menu then look these up by object name, so one action
 * can sit in several places while updateActions alone sets its enabled and checked state. Document
 * commands are routed when triggered to the active CMDISplitterFrame, its test list or its focused
 * upper pane, so no action is bound to a particular document. Each view document gets its own MDI
 * subwindow through addFrame, which wires the frame's signals to updateActions, the title, the
 * list count and the recent files. A 100 ms timer drives the upload folder watch, whose imports
 * run as a LongOperation on the database.
 */
#include "frame/CMainFrame.h"

#include "app/App.h"
#include "app/LongOperation.h"
#include "calibration/CcalView.h"
#include "codes/ReportingFormat.h"
#include "frame/CMDISplitterFrame.h"
#include "frame/ThemeIcon.h"
#include "reports/CKVTTestReportForm.h"
#include "settings/CRegistry.h"
#include "text/Str.h"
#include "upload/InotifyFolderNotifier.h"
#include "upload/UploadFolderWatch.h"
#include "viewdoc/Hint.h"
#include "views/CKVTGraphReportView.h"
#include "views/CKVTGraphView.h"
#include "views/CKVTView.h"
#include "views/FieldChooserDlg.h"
#include "views/ListCountText.h"
#include "text/PrintfFormat.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QStyle>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace corvane::gui {

namespace {

// The chart commands: each toggles one flag of the active document's graph
// and shows a check mark while it is on.
struct GraphFlagAction {
    // The object name by which the menus, the context menu and updateActions find the action.
    const char* name;
    const char* text;
    // An empty string gives an empty key sequence, so makeAction sets no shortcut.
    const char* shortcut;
    CKVTDoc::GraphFlag flag;
};
// The texts are marked under the CMainFrame translation context, so tr(g.text) in createActions
// finds their translations.
constexpr GraphFlagAction graphFlagActions[] = {
    {"barChart", QT_TRANSLATE_NOOP("corvane::gui::CMainFrame", "Bar Chart"), "", CKVTDoc::GraphFlag::Bar},
    {"threeD", QT_TRANSLATE_NOOP("corvane::gui::CMainFrame", "3D Effect"), "", CKVTDoc::GraphFlag::ThreeD},
    {"areaChart", QT_TRANSLATE_NOOP("corvane::gui::CMainFrame", "Area Chart"), "", CKVTDoc::GraphFlag::Area},
    {"logAxis", QT_TRANSLATE_NOOP("corvane::gui::CMainFrame", "&Log"), "Ctrl+L", CKVTDoc::GraphFlag::Log},
};

// The number of File1 to File4 entries kept in the recent list.
constexpr int recentFileCount = 4;
const QString recentKey = QStringLiteral("Recent File List");
const QString viewFilter = QStringLiteral("Corvane-View (*.kvt)");
// The key under which the window geometry is stored as Base64 text.
const QString windowPlacementKey = QStringLiteral("Window Placement");

// Opens the current user's store at the recent-file sub key; each caller gets its own store for
// one round of reads or writes.
CRegistry recentStore() {
    CRegistry store(CRegistry::Root::CurrentUser);
    store.set_sub_key(recentKey);
    return store;
}

} // namespace

CMainFrame::CMainFrame(App& app)
    : app_(app), mdi_(new QMdiArea(this)), timer_(new QTimer(this)),
      listCount_(new QLabel(this)) {
    setWindowTitle(builtinText(Str::ApplicationTitle));
    setWindowIcon(applicationIcon());
    setCentralWidget(mdi_);
    // The default size, replaced by the saved geometry when there is one.
    resize(1280, 960);
    // The window's place and size of the last run, when there was one.
    const QString placement = app_.settings.user().read_text(windowPlacementKey);
    if (!placement.isEmpty())
        restoreGeometry(QByteArray::fromBase64(placement.toLatin1()));
    // Actions must exist first: the menus, the toolbar and applyDocumentMode below all look
    // actions up by name and would get null otherwise.
    createActions();
    createMenus();
    createToolBar();
    listCount_->setObjectName(QStringLiteral("listCount"));
    statusBar()->addPermanentWidget(listCount_);
    statusBar()->showMessage(tr("Ready"));
    // With no database, this message replaces "Ready".
    if (!app_.database.isOpen())
        statusBar()->showMessage(tr("No test database is open."));

    useDocumentTabs_ = app_.settings.useDocumentTabs();
    applyDocumentMode();
    // Activating another subwindow re-evaluates the commands, the list count and the window title.
    connect(mdi_, &QMdiArea::subWindowActivated, this, &CMainFrame::updateActions);
    connect(mdi_, &QMdiArea::subWindowActivated, this, &CMainFrame::showListCount);
    connect(mdi_, &QMdiArea::subWindowActivated, this, &CMainFrame::updateTitle);

    // The watch reads the upload folder given on the command line and hands each file's text to
    // importUploaded.
    watch_ = std::make_unique<UploadFolderWatch>(
        app_.commandLine.uploadFolder, std::make_unique<InotifyFolderNotifier>(),
        [this](const QString& text) { return importUploaded(text); });
    connect(timer_, &QTimer::timeout, this, &CMainFrame::onTimer);
    // Every 100 ms; each timeout may scan the folder.
    timer_->start(100);
    // With no frame yet, every document command starts disabled.
    updateActions();
}

CMainFrame::~CMainFrame() = default;

// A custom icon, when named, goes to commandIcon together with the theme name; otherwise the theme
// icon alone is used, and an empty shortcut sets none. The window is the action's parent, which is
// what lets action() find it.
QAction* CMainFrame::makeAction(const QString& name, const QString& text, const QString& ownIcon,
                                const QString& themeIcon, const QKeySequence& shortcut) {
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    if (!ownIcon.isEmpty())
        a->setIcon(commandIcon(ownIcon, themeIcon));
    else if (!themeIcon.isEmpty())
        a->setIcon(QIcon::fromTheme(themeIcon));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

// Finds the action among the window's children by object name; a name never given to makeAction
// yields null.
QAction* CMainFrame::action(const QString& name) const { return findChild<QAction*>(name); }

void CMainFrame::createActions() {
    // Wraps a frame method into a slot that acts on whichever frame is active when triggered, and
    // does nothing when there is no frame.
    const auto onFrame = [this](auto method) {
        return [this, method] {
            if (CMDISplitterFrame* f = activeFrame())
                (f->*method)();
        };
    };
    // Works like onFrame, but calls the method on the active frame's test list.
    const auto onView = [this](auto method) {
        return [this, method] {
            if (CMDISplitterFrame* f = activeFrame())
                (f->view()->*method)();
        };
    };
    connect(makeAction(QStringLiteral("new"), tr("&New"), QStringLiteral("document-new"), QStringLiteral("document-new"), QKeySequence::New),
            &QAction::triggered, this, [this] { newDocument(); });
    connect(makeAction(QStringLiteral("open"), tr("&Open..."), QStringLiteral("document-open"), QStringLiteral("document-open"), QKeySequence::Open),
            &QAction::triggered, this, &CMainFrame::openWithDialog);
    connect(makeAction(QStringLiteral("save"), tr("&Save"), QStringLiteral("document-save"), QStringLiteral("document-save"), QKeySequence::Save),
            &QAction::triggered, this, onFrame(&CMDISplitterFrame::save));
    connect(makeAction(QStringLiteral("openDatabase"), tr("Open &Database..."), QStringLiteral("open-database"), QString()),
            &QAction::triggered, &app_, &App::OnOpenDatabase);
    connect(makeAction(QStringLiteral("newDatabase"), tr("Ne&w Database..."), QStringLiteral("new-database"), QString()),
            &QAction::triggered, &app_, &App::OnNewDatabase);
    connect(makeAction(QStringLiteral("openServerDatabase"), tr("Database on a Se&rver..."), QStringLiteral("open-database"), QString()),
            &QAction::triggered, &app_, &App::OnOpenServerDatabase);
    connect(makeAction(QStringLiteral("saveAs"), tr("Save &As..."), QStringLiteral("document-save-as"), QStringLiteral("document-save-as")),
            &QAction::triggered, this, onFrame(&CMDISplitterFrame::saveAs));
    connect(makeAction(QStringLiteral("close"), tr("&Close"), QString(), QStringLiteral("window-close")),
            &QAction::triggered, mdi_, &QMdiArea::closeActiveSubWindow);
    connect(makeAction(QStringLiteral("export"), tr("Export Data"), QStringLiteral("document-export"), QStringLiteral("document-export"), QKeySequence(tr("Ctrl+E"))),
            &QAction::triggered, this, onView(&CKVTView::OnExportData));
    connect(makeAction(QStringLiteral("import"), tr("Import Data"), QStringLiteral("document-import"), QStringLiteral("document-import"), QKeySequence(tr("Ctrl+I"))),
            &QAction::triggered, this, onView(&CKVTView::OnImportData));
    // Print, Print Preview and Copy act on the trend graph while it has the
    // focus; Print and Print Preview on a report sheet or the size
    // distribution likewise (the laboratory report of the current test);
    // else on the test list.
    struct PaneCommands {
        void (CKVTGraphView::*graph)();
        void (CKVTTestReportForm::*sheet)();
        void (CKVTGraphReportView::*sizes)();
        void (CKVTView::*list)();
    };
    // The first matching pane type wins. A null sheet or sizes member passes such panes on to the
    // list, as Copy does.
    const auto onPaneOrList = [this](PaneCommands commands) {
        return [this, commands] {
            CMDISplitterFrame* f = activeFrame();
            if (!f)
                return;
            QWidget* pane = f->focusedPane();
            // Every PaneCommands needs a graph member, because it is called here without a check
            // for null.
            if (auto* g = qobject_cast<CKVTGraphView*>(pane))
                (g->*commands.graph)();
            else if (auto* s = qobject_cast<CKVTTestReportForm*>(pane); s && commands.sheet)
                (s->*commands.sheet)();
            else if (auto* d = qobject_cast<CKVTGraphReportView*>(pane); d && commands.sizes)
                (d->*commands.sizes)();
            else
                (f->view()->*commands.list)();
        };
    };
    connect(makeAction(QStringLiteral("print"), tr("&Print..."), QStringLiteral("document-print"), QStringLiteral("document-print"), QKeySequence::Print),
            &QAction::triggered, this,
            onPaneOrList({&CKVTGraphView::OnFilePrint, &CKVTTestReportForm::OnFilePrint, &CKVTGraphReportView::OnFilePrint,
                          &CKVTView::OnFilePrint}));
    connect(makeAction(QStringLiteral("printPreview"), tr("Print Pre&view"), QStringLiteral("document-print-preview"), QStringLiteral("document-print-preview")),
            &QAction::triggered, this,
            onPaneOrList({&CKVTGraphView::OnFilePrintPreview, &CKVTTestReportForm::OnFilePrintPreview,
                          &CKVTGraphReportView::OnFilePrintPreview, &CKVTView::OnFilePrintPreview}));
    connect(makeAction(QStringLiteral("exportPdf"), tr("Export PDF..."), QStringLiteral("export-pdf"), QString()),
            &QAction::triggered, this, onView(&CKVTView::OnExportPdf));
    connect(makeAction(QStringLiteral("printSetup"), tr("P&rint Setup..."), QStringLiteral("print-setup"), QStringLiteral("document-page-setup")),
            &QAction::triggered, &app_, &App::OnFilePrintSetup);
    connect(makeAction(QStringLiteral("sendView"), tr("Send View"), QString(), QStringLiteral("mail-send"), QKeySequence(tr("Ctrl+M"))),
            &QAction::triggered, this, onFrame(&CMDISplitterFrame::OnSendView));
    connect(makeAction(QStringLiteral("sendData"), tr("Send Data"), QString(), QStringLiteral("mail-attachment")),
            &QAction::triggered, this, onFrame(&CMDISplitterFrame::OnSendData));
    // Exit closes the window, so closeEvent's checks on calibrations and documents apply to it.
    connect(makeAction(QStringLiteral("exit"), tr("E&xit"), QString(), QStringLiteral("application-exit"), QKeySequence::Quit),
            &QAction::triggered, this, &QWidget::close);
    connect(makeAction(QStringLiteral("copy"), tr("&Copy"), QStringLiteral("edit-copy"), QStringLiteral("edit-copy"), QKeySequence::Copy),
            &QAction::triggered, this, onPaneOrList({&CKVTGraphView::OnEditCopy, nullptr, nullptr, &CKVTView::copySelection}));
    connect(makeAction(QStringLiteral("details"), tr("Details"), QStringLiteral("record-details"), QString(), QKeySequence(tr("Alt+Return"))),
            &QAction::triggered, this, onFrame(&CMDISplitterFrame::OnDetails));
    connect(makeAction(QStringLiteral("delete"), tr("Delete"), QStringLiteral("record-delete"), QString()),
            &QAction::triggered, this, onView(&CKVTView::OnDelete));
    connect(makeAction(QStringLiteral("createEmpty"), tr("Create Empty"), QStringLiteral("record-add"), QString()),
            &QAction::triggered, this, onFrame(&CMDISplitterFrame::OnCreateEmpty));
    connect(makeAction(QStringLiteral("upload"), tr("Upload"), QStringLiteral("instrument-upload"), QString(), QKeySequence(tr("Ctrl+U"))),
            &QAction::triggered, &app_, &App::OnUpload);
    connect(makeAction(QStringLiteral("remote"), tr("Remote Control"), QStringLiteral("instrument-remote"), QString()),
            &QAction::triggered, &app_, &App::OnRemoteControl);
    // Reached by its key only: it has no menu entry.
    QAction* calibration = makeAction(QStringLiteral("calibrationFacility"), builtinText(Str::CalibrationFacility),
                                      QString(), QString(), QKeySequence(tr("Alt+C")));
    calibration->setStatusTip(builtinText(Str::CalibrationFacility));
    // Added to the window itself so its shortcut works although no menu holds it.
    addAction(calibration);
    connect(calibration, &QAction::triggered, &app_, &App::OnCalibrationFacility);
    // The calibration types, offered while calibration access is granted.
    for (const CalibrationTypes::Type& type : CalibrationTypes::all()) {
        // Named after the type so createMenus finds it for the calibration submenu.
        QAction* a = makeAction(QLatin1String(type.name), builtinText(type.title), QString(), QString());
        // type is captured by reference, so the element of CalibrationTypes::all() must stay alive
        // as long as the action can fire.
        connect(a, &QAction::triggered, &app_, [this, &type] { app_.OnNewCalibration(type); });
    }
    connect(makeAction(QStringLiteral("compact"), tr("Compact Database"), QStringLiteral("compact-database"), QString()),
            &QAction::triggered, &app_, &App::OnCompactDatabase);
    connect(makeAction(QStringLiteral("fieldChooser"), tr("Field Chooser..."), QStringLiteral("field-chooser"), QString()),
            &QAction::triggered, this, [this] {
                // Each click opens a new modeless chooser, which is deleted when it closes.
                auto* dlg = new FieldChooserDlg(app_, this);
                dlg->setAttribute(Qt::WA_DeleteOnClose);
                dlg->show();
            });
    QAction* tabs = makeAction(QStringLiteral("documentTabs"), tr("Use Document Tabs"), QString(), QString());
    tabs->setCheckable(true);
    // triggered carries the new checked state into setUseDocumentTabs.
    connect(tabs, &QAction::triggered, this, &CMainFrame::setUseDocumentTabs);
    // Makes the slot of a pane command: it toggles that pane kind in the active frame.
    const auto pane = [this](int kind) {
        return [this, kind] {
            if (CMDISplitterFrame* f = activeFrame())
                f->togglePane(kind);
        };
    };
    for (int sheet = 1; sheet <= 4; ++sheet) {
        QAction* report = makeAction(QStringLiteral("report%1").arg(sheet), tr("Report Sheet %1").arg(sheet),
                                     QStringLiteral("report-sheet-%1").arg(sheet), QString(),
                                     QKeySequence(tr("Alt+%1").arg(sheet)));
        // Checkable so the View menu marks the pane shown; updateActions sets the checks from the
        // frame's pane kind.
        report->setCheckable(true);
        // Sheet n maps to kind FirstReportSheetPane + n − 1, so Alt+1 asks for kind 3.
        connect(report, &QAction::triggered, this, pane(CMDISplitterFrame::FirstReportSheetPane + sheet - 1));
    }
    QAction* reference = makeAction(QStringLiteral("editReferenceData"), tr("Edit Reference Data"), QString(), QString());
    reference->setCheckable(true);
    connect(reference, &QAction::triggered, this, pane(CMDISplitterFrame::ReferencePane));
    QAction* sizeDistribution = makeAction(QStringLiteral("sizeDistribution"), tr("Size Distribution"),
                                           QStringLiteral("size-distribution"), QString(), QKeySequence(tr("Alt+5")));
    sizeDistribution->setCheckable(true);
    connect(sizeDistribution, &QAction::triggered, this, pane(CMDISplitterFrame::SizeDistributionPane));
    QAction* trendGraph = makeAction(QStringLiteral("trendGraph"), tr("Trend Graph"), QStringLiteral("trend-graph"),
                                     QString(), QKeySequence(tr("Alt+6")));
    trendGraph->setCheckable(true);
    connect(trendGraph, &QAction::triggered, this, pane(CMDISplitterFrame::TrendGraphPane));
    connect(makeAction(QStringLiteral("graphProperties"), tr("Properties"), QStringLiteral("graph-properties"), QString(),
                       QKeySequence(tr("Ctrl+G"))),
            &QAction::triggered, this, onFrame(&CMDISplitterFrame::OnGraphProperties));
    for (const GraphFlagAction& g : graphFlagActions) {
        QAction* a = makeAction(QLatin1String(g.name), tr(g.text), QString(), QString(), QKeySequence(tr(g.shortcut)));
        a->setCheckable(true);
        // The flag is copied into the slot and toggled in the active frame's document; the check
        // mark shown comes from doc().graphFlag in updateActions.
        connect(a, &QAction::triggered, this, [this, flag = g.flag] {
            if (CMDISplitterFrame* f = activeFrame())
                f->doc().toggleGraphFlag(flag);
        });
    }
    connect(makeAction(QStringLiteral("about"), tr("&About this Program..."), QString(), QStringLiteral("help-about")),
            &QAction::triggered, &app_, &App::OnAppAbout);
    connect(makeAction(QStringLiteral("companyWebsite"), tr("Company Website"), QString(), QStringLiteral("internet-web-browser")),
            &QAction::triggered, &app_, &App::OnCompanyWebsite);
    connect(makeAction(QStringLiteral("homePage"), tr("Program Home Page"), QString(), QStringLiteral("go-home")),
            &QAction::triggered, &app_, &App::OnProgramHomePage);
}

void CMainFrame::createMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(action(QStringLiteral("new")));
    // Holds one action per calibration type; its visibility follows calibration access.
    calibrationMenu_ = file->addMenu(tr("New Ca&libration"));
    calibrationMenu_->setObjectName(QStringLiteral("newCalibration"));
    for (const CalibrationTypes::Type& type : CalibrationTypes::all())
        calibrationMenu_->addAction(action(QLatin1String(type.name)));
    // The submenu is shown or hidden whenever access is granted or withdrawn, and once now.
    connect(&app_.calibrationAccess, &CalibrationAccess::grantedChanged, this, &CMainFrame::offerCalibration);
    offerCalibration();
    for (const char* name : {"open", "close", "save", "saveAs"})
        file->addAction(action(QLatin1String(name)));
    file->addSeparator();
    file->addAction(action(QStringLiteral("openDatabase")));
    file->addAction(action(QStringLiteral("newDatabase")));
    file->addAction(action(QStringLiteral("openServerDatabase")));
    file->addSeparator();
    file->addAction(action(QStringLiteral("export")));
    file->addAction(action(QStringLiteral("import")));
    file->addSeparator();
    for (const char* name : {"print", "printPreview", "exportPdf", "printSetup"})
        file->addAction(action(QLatin1String(name)));
    file->addSeparator();
    file->addAction(action(QStringLiteral("sendView")));
    file->addAction(action(QStringLiteral("sendData")));
    file->addSeparator();
    // Filled by updateRecentFiles from the stored list.
    recentMenu_ = file->addMenu(tr("Recent Files"));
    file->addSeparator();
    file->addAction(action(QStringLiteral("exit")));
    updateRecentFiles();

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    edit->addAction(action(QStringLiteral("copy")));

    QMenu* view = menuBar()->addMenu(tr("&View"));
    for (int sheet = 1; sheet <= 4; ++sheet)
        view->addAction(action(QStringLiteral("report%1").arg(sheet)));
    view->addAction(action(QStringLiteral("sizeDistribution")));
    view->addAction(action(QStringLiteral("trendGraph")));
    view->addSeparator();
    view->addAction(action(QStringLiteral("fieldChooser")));
    view->addAction(action(QStringLiteral("documentTabs")));

    QMenu* graph = menuBar()->addMenu(tr("&Graph"));
    // These are the same Print and Copy actions as in File and Edit; they act on the graph while
    // it has the focus.
    for (const char* name : {"graphProperties", "print", "copy"})
        graph->addAction(action(QLatin1String(name)));
    graph->addSeparator();
    for (const char* name : {"barChart", "threeD", "areaChart", "logAxis"})
        graph->addAction(action(QLatin1String(name)));
    graph->addSeparator();
    graph->addAction(action(QStringLiteral("saveAs")));

    QMenu* record = menuBar()->addMenu(tr("&Record"));
    record->addAction(action(QStringLiteral("details")));
    record->addAction(action(QStringLiteral("delete")));
    record->addAction(action(QStringLiteral("createEmpty")));

    QMenu* tools = menuBar()->addMenu(tr("&Tools"));
    tools->addAction(action(QStringLiteral("upload")));
    tools->addAction(action(QStringLiteral("remote")));
    tools->addAction(action(QStringLiteral("editReferenceData")));
    tools->addSeparator();
    tools->addAction(action(QStringLiteral("compact")));

    QMenu* window = menuBar()->addMenu(tr("&Window"));
    // Uses the window's own cascade layout instead of QMdiArea's built-in one.
    window->addAction(tr("&Cascade"), this, &CMainFrame::cascadeNormalWindows);
    window->addAction(tr("&Tile"), mdi_, &QMdiArea::tileSubWindows);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(action(QStringLiteral("companyWebsite")));
    help->addAction(action(QStringLiteral("homePage")));
    help->addSeparator();
    help->addAction(action(QStringLiteral("about")));
}

void CMainFrame::createToolBar() {
    QToolBar* bar = addToolBar(tr("Standard"));
    bar->setObjectName(QStringLiteral("toolbar128"));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // A separator follows each group, the last one included, before the format box.
    const QList<QList<const char*>> groups{{"new", "open", "save", "export", "import"},
                                           {"upload", "remote"},
                                           {"copy"},
                                           {"print", "printPreview"},
                                           {"details", "delete"},
                                           {"report1", "report2", "report3", "report4"},
                                           {"sizeDistribution", "trendGraph"},
                                           {"graphProperties"}};
    for (const auto& group : groups) {
        for (const char* name : group)
            bar->addAction(action(QLatin1String(name)));
        bar->addSeparator();
    }
    formatBox_ = new QComboBox(bar);
    formatBox_->setObjectName(QStringLiteral("formatBox"));
    formatBox_->setMinimumWidth(110);
    formatBox_->setMaxVisibleItems(16);
    formatBox_->setToolTip(tr("Choose Reporting Format"));
    formatBox_->setStatusTip(tr("This will reset all field choices to the chosen default."));
    // Formats 0 to 8 appear under their standard names, then ALL at index 9; the box index is the
    // view format number.
    for (int f = 0; f <= 8; ++f)
        formatBox_->addItem(codes::standard_name(f));
    formatBox_->addItem(QStringLiteral("ALL"));
    // A stored format outside 0 to 9 shows the nearest end, so 12 shows ALL.
    formatBox_->setCurrentIndex(std::clamp(app_.viewFormat, 0, 9));
    // activated fires only on a choice by the user, not on setCurrentIndex, so updateAllDocuments
    // can set the box without applying the format again.
    connect(formatBox_, &QComboBox::activated, &app_, &App::set_view_format);
    bar->addWidget(formatBox_);
    bar->addAction(action(QStringLiteral("fieldChooser")));
}

void CMainFrame::setUseDocumentTabs(bool on) {
    useDocumentTabs_ = on;
    // The mode is applied even when storing it failed; the store's error is then shown in the
    // status bar.
    if (!app_.settings.setUseDocumentTabs(on))
        statusBar()->showMessage(app_.settings.user().lastError());
    applyDocumentMode();
}

void CMainFrame::applyDocumentMode() {
    action(QStringLiteral("documentTabs"))->setChecked(useDocumentTabs_);
    if (useDocumentTabs_) {
        mdi_->setViewMode(QMdiArea::TabbedView);
        mdi_->setDocumentMode(true);
        mdi_->setTabsClosable(true);
        mdi_->setTabsMovable(true);
        // In tab mode the active document fills the area.
        if (QMdiSubWindow* active = mdi_->activeSubWindow())
            active->showMaximized();
    } else {
        mdi_->setViewMode(QMdiArea::SubWindowView);
        // Leaving tab mode lays the windows out again.
        cascadeNormalWindows();
    }
}

void CMainFrame::cascadeNormalWindows() {
    const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
    if (windows.isEmpty())
        return;
    // Each window one title bar below and right of the one before; all of
    // the same size, as large as the area allows (at least two thirds of it).
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
    const QSize area = mdi_->viewport()->size();
    const int offset = step * static_cast<int>(windows.size() - 1);
    // For example, a 900 px wide area with 3 windows and a 30 px step gives an offset of 60 and a
    // width of max(600, 840) = 840; with 20 windows the offset is 570, so the width is max(600,
    // 330) = 600.
    const QSize size(std::max(area.width() * 2 / 3, area.width() - offset),
                     std::max(area.height() * 2 / 3, area.height() - offset));
    int i = 0;
    for (QMdiSubWindow* w : windows) {
        w->showNormal();
        // The shift stops where a window would leave the area at the bottom, so later windows pile
        // up there. An area 700 px high with 640 px windows limits every shift to 60.
        const int shift = std::min(step * i++, std::max(0, area.height() - size.height()));
        w->setGeometry(QRect(QPoint(shift, shift), size));
    }
    if (QMdiSubWindow* active = mdi_->activeSubWindow())
        active->raise();
}

// With no active subwindow, the last one in the list is used, so commands still reach a document
// while any is open.
CMDISplitterFrame* CMainFrame::activeFrame() const {
    QMdiSubWindow* w = mdi_->activeSubWindow();
    if (!w && !mdi_->subWindowList().isEmpty())
        w = mdi_->subWindowList().last();
    // A subwindow whose widget is not a splitter frame gives null.
    return w ? qobject_cast<CMDISplitterFrame*>(w->widget()) : nullptr;
}

QList<CMDISplitterFrame*> CMainFrame::frames() const {
    QList<CMDISplitterFrame*> list;
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (auto* f = qobject_cast<CMDISplitterFrame*>(w->widget()))
            list << f;
    }
    return list;
}

// Every open document updates its views, and the format box then shows the application's current
// view format.
void CMainFrame::updateAllDocuments(Hint hint) {
    for (CMDISplitterFrame* f : frames())
        f->doc().update_all_views(hint);
    formatBox_->setCurrentIndex(std::clamp(app_.viewFormat, 0, 9));
}

// Ownership passes to the MDI area: the subwindow deletes itself and the frame when it closes.
CMDISplitterFrame* CMainFrame::addFrame(std::unique_ptr<CMDISplitterFrame> frame) {
    CMDISplitterFrame* f = frame.release();
    QMdiSubWindow* sub = mdi_->addSubWindow(f);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(applicationIcon());
    if (useDocumentTabs_) {
        sub->showMaximized();
        mdi_->setActiveSubWindow(sub);
    } else {
        sub->show();
        mdi_->setActiveSubWindow(sub);
        cascadeNormalWindows();
    }
    connect(&f->doc(), &CKVTDoc::viewsUpdated, this, &CMainFrame::updateActions);
    connect(f, &CMDISplitterFrame::detailsChanged, this, &CMainFrame::updateActions);
    connect(f, &CMDISplitterFrame::graphPropertiesChanged, this, &CMainFrame::updateActions);
    // Each time the pane becomes a trend graph, that new graph gets the Graph menu's actions as
    // its context menu.
    connect(f, &CMDISplitterFrame::paneChanged, this, [this, f] {
        // The graph's context menu: the commands of the Graph menu.
        if (CKVTGraphView* graph = f->trendGraph()) {
            graph->setContextMenuPolicy(Qt::ActionsContextMenu);
            for (const char* name : {"graphProperties", "print", "copy", "barChart", "threeD", "areaChart", "logAxis", "saveAs"})
                graph->addAction(action(QLatin1String(name)));
        }
        updateActions();
    });
    connect(f, &CMDISplitterFrame::savedAs, this, &CMainFrame::addRecentFile);
    connect(f, &QWidget::windowTitleChanged, this, &CMainFrame::updateTitle);
    connect(&f->doc(), &CKVTDoc::viewsUpdated, this, [this, f](Hint hint) {
        // Only a re-query changes the count (moving through the list does not).
        if (CKVTDoc::requeries(hint) && activeFrame() == f)
            showListCount();
    });
    // Messages from the list go to the status bar.
    connect(f->view(), &CKVTView::statusMessage, statusBar(), [this](const QString& text) {
        statusBar()->showMessage(text);
    });
    updateActions();
    showListCount();
    return f;
}

CMDISplitterFrame* CMainFrame::newDocument(const QString& importFile) {
    // Without a database no frame is made and null is returned.
    if (!app_.database.isOpen()) {
        statusBar()->showMessage(tr("No test database is open."));
        return nullptr;
    }
    auto frame = std::make_unique<CMDISplitterFrame>(app_);
    frame->OnNewDocument(importFile);
    return addFrame(std::move(frame));
}

bool CMainFrame::openDocument(const QString& path) {
    // Calibration files go to the calibration windows and need no test database.
    if (CalibrationTypes::ofFile(path))
        return app_.OnOpenCalibration(path);
    if (!app_.database.isOpen()) {
        // A view shows the tests of the test database; without one there is nothing to show.
        QMessageBox::information(this, builtinText(Str::ApplicationTitle), builtinText(Str::NoDatabaseForView));
        return false;
    }
    auto frame = std::make_unique<CMDISplitterFrame>(app_);
    QString error;
    if (!frame->OnOpenDocument(path, &error)) {
        QMessageBox::warning(this, builtinText(Str::ApplicationTitle),
                             tr("Unable to read the view file %1:\n%2").arg(path, error));
        return false;
    }
    addFrame(std::move(frame));
    // Only a view that opened is added to the recent list.
    addRecentFile(path);
    return true;
}

void CMainFrame::offerCalibration() {
    calibrationMenu_->menuAction()->setVisible(app_.calibrationAccess.granted());
}

void CMainFrame::openWithDialog() {
    // Calibration files are offered while calibration access is granted.
    const QString filters = app_.calibrationAccess.granted()
                                ? viewFilter + QStringLiteral(";;") + CalibrationTypes::fileFilters()
                                : viewFilter;
    const QString path = QFileDialog::getOpenFileName(this, tr("Open"), QString(), filters);
    if (!path.isEmpty())
        openDocument(path);
}

void CMainFrame::addRecentFile(const QString& path) {
    const CRegistry store = recentStore();
    // The absolute path goes first, then the stored entries not already present, and the first
    // four are written back. Stored A, B, C, D with B opened gives B, A, C, D; a new E gives E, A,
    // B, C. With fewer files, empty entries are written, which updateRecentFiles skips.
    QStringList files{QFileInfo(path).absoluteFilePath()};
    for (int i = 1; i <= recentFileCount; ++i) {
        const QString f = store.read_text(QStringLiteral("File%1").arg(i));
        if (!f.isEmpty() && !files.contains(f))
            files << f;
    }
    for (int i = 0; i < recentFileCount; ++i)
        store.write_text(QStringLiteral("File%1").arg(i + 1), files.value(i));
    updateRecentFiles();
}

void CMainFrame::updateRecentFiles() {
    recentMenu_->clear();
    const CRegistry store = recentStore();
    for (int i = 1; i <= recentFileCount; ++i) {
        const QString f = store.read_text(QStringLiteral("File%1").arg(i));
        if (f.isEmpty())
            continue;
        // Each entry is numbered by its stored slot, so &1 is the latest; a skipped empty slot
        // leaves a gap in the numbers.
        recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i).arg(QFileInfo(f).fileName()), this,
                               [this, f] { openDocument(f); });
    }
    recentMenu_->setEnabled(!recentMenu_->isEmpty());
}

// True only when every subwindow closed; a frame that refused, over its details form or a sheet,
// keeps its window.
bool CMainFrame::closeAllDocuments() {
    mdi_->closeAllSubWindows();
    return mdi_->subWindowList().isEmpty();
}

void CMainFrame::databaseChanged() {
    updateActions();
    if (!app_.database.isOpen()) {
        statusBar()->showMessage(tr("No test database is open."));
        return;
    }
    // A newly opened database gets a new view on it at once.
    newDocument();
    statusBar()->showMessage(printfFormat(builtinText(Str::DatabaseInUse), {app_.database.path()}));
}

void CMainFrame::updateTitle() {
    const CMDISplitterFrame* f = activeFrame();
    const QString program = builtinText(Str::ApplicationTitle);
    // For example, "results.kvt - " followed by the program title; with no frame, the program
    // title alone.
    setWindowTitle(f ? QStringLiteral("%1 - %2").arg(f->title(), program) : program);
}

void CMainFrame::updateActions() {
    const CMDISplitterFrame* f = activeFrame();
    // Commands that need a document are off while there is no active frame.
    for (const char* name : {"save", "saveAs", "close", "export", "import", "print", "printPreview",
                             "exportPdf", "sendView", "sendData", "copy", "delete", "createEmpty"})
        action(QLatin1String(name))->setEnabled(f != nullptr);
    // Details and Properties are off while their window is open, since each is one per frame.
    action(QStringLiteral("details"))->setEnabled(f && !f->detailsOpen());
    action(QStringLiteral("graphProperties"))->setEnabled(f && !f->graphProperties());
    for (int sheet = 1; sheet <= 4; ++sheet) {
        QAction* report = action(QStringLiteral("report%1").arg(sheet));
        report->setEnabled(f != nullptr);
        report->setChecked(f && f->paneKind() == CMDISplitterFrame::FirstReportSheetPane + sheet - 1);
    }
    action(QStringLiteral("editReferenceData"))->setEnabled(f != nullptr);
    action(QStringLiteral("editReferenceData"))->setChecked(f && f->paneKind() == CMDISplitterFrame::ReferencePane);
    action(QStringLiteral("sizeDistribution"))->setEnabled(f != nullptr);
    action(QStringLiteral("sizeDistribution"))->setChecked(f && f->paneKind() == CMDISplitterFrame::SizeDistributionPane);
    action(QStringLiteral("trendGraph"))->setEnabled(f != nullptr);
    action(QStringLiteral("trendGraph"))->setChecked(f && f->paneKind() == CMDISplitterFrame::TrendGraphPane);
    for (const GraphFlagAction& g : graphFlagActions) {
        QAction* a = action(QLatin1String(g.name));
        a->setEnabled(f != nullptr);
        a->setChecked(f && f->doc().graphFlag(g.flag));
    }
    action(QStringLiteral("new"))->setEnabled(app_.database.isOpen());
    action(QStringLiteral("compact"))->setEnabled(app_.database.isOpen());
}

std::optional<ImportResult> CMainFrame::importUploaded(const QString& text) {
    // Returns none without a database, before any operation starts.
    if (!app_.database.isOpen())
        return std::nullopt;
    std::optional<ImportResult> result;
    // The files go once the import has run, so it has no Cancel.
    LongOperation operation(this, printfFormat(builtinText(Str::ImportingUploadFile), {watch_->folder()}), false);
    operation.run(app_.database.path(), [&](TestDatabase& db, OperationProgress& progress) {
        // databaseImport builds an importer for the worker's db and progress, and the importer is
        // then applied to the file's text.
        result = UploadFolderWatch::databaseImport(db, nullptr, &progress)(text);
    });
    return result; // none when the worker could not open the database
}

void CMainFrame::onTimer() {
    // A long operation waits for its worker with the events running: no
    // scan starts meanwhile (the files wait for a later turn).
    if (LongOperation::running())
        return;
    // Only a tick that returns true leads to the broadcast and the status message.
    if (!watch_->tick())
        return;
    // Tells all documents through the registry that the tests changed.
    app_.registry.broadcast(Hint::TestsChanged);
    // The watch's report lines are joined with "; ", and an empty report gives the plain done
    // message.
    statusBar()->showMessage(watch_->report().isEmpty() ? tr("Upload folder imported.")
                                                        : watch_->report().join(QStringLiteral("; ")));
}

void CMainFrame::showListCount() {
    const CMDISplitterFrame* f = activeFrame();
    if (!f) {
        listCount_->clear();
        return;
    }
    try {
        // A database error while counting leaves the label empty instead of escaping this slot.
        listCount_->setText(listCountText(f->doc(), app_.database));
    } catch (const DatabaseError&) {
        listCount_->clear();
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A calibration window goes first, as its own close does: a running
    // procedure is stopped and writes back what it changed, and a modified
    // calibration is saved or not as the user says.
    if (!CcalView::closeWindowsOf(*this)) {
        event->ignore();
        return;
    }
    // Any frame may refuse, for example over unsaved sheet edits or the details form, and then the
    // whole close is refused.
    mdi_->closeAllSubWindows();
    if (!mdi_->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    // The timer stops only once closing is certain, so no later upload scan starts; the geometry
    // is saved as Base64 for the constructor of the next run.
    timer_->stop();
    app_.settings.user().write_text(windowPlacementKey, QString::fromLatin1(saveGeometry().toBase64()));
    event->accept();
}

} // namespace corvane::gui
