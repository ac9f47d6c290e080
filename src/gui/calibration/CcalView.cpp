/*
 * Provides the common body of the calibration windows: the rig group, the log list, the status
 * lines, and a 100 ms timer. Each tick runs the procedure, refreshes, then shows the procedure's
 * messages. Family windows add their form and a wide row, event buttons that post to the
 * procedure, and widgets enabled only while connected; they follow each refresh through the
 * refreshed signal. Dialogs and message boxes open through betweenTicks, which stops the timer and
 * restarts it only if it was running and the window is not closed.
 */
#include "calibration/CcalView.h"

#include "calibration/CalibrationProcedure.h"
#include "calibration/CalibrationWriteBack.h"
#include "calibration/CcalRigDlg.h"
#include "calibration/SharedRig.h"
#include "instruments/Instrument.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QFormLayout>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::gui {

// The log takes the family's column widths; the rig group shows the family's rig texts.
CcalView::CcalView(cal::CalibrationProcedure& procedure, SharedRig& rig, TestDatabase& db,
                   DocumentRegistry* registry, Family family, QWidget* parent)
    : QWidget(parent), procedure_(procedure), rig_(rig), family_(std::move(family)), importer_(db, registry),
      handOver_(importer_, nullptr), rigGroup_(new CalibrationRigGroup(rig.record(), family_.rig, this)),
      log_(channelList("log", this, family_.nameWidth, family_.channelWidth)), connection_(readOnlyField("connection", this)), status_(readOnlyField("status", this)),
      timer_(new QTimer(this)) {
    auto* top = new QHBoxLayout;
    top->addWidget(rigGroup_, 0, Qt::AlignTop);
    auto* bottom = new QFormLayout;
    bottom->addRow(tr("Status"), connection_);
    bottom->addRow(QString(), status_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(log_, 1);
    layout->addLayout(bottom);
    log_->setMinimumHeight(log_->fontMetrics().height() * 12);
    addConnectedOnly({log_});

    // Records and imports every exchange the procedure hands over; a fault is told with its
    // reason.
    procedure_.setRecorder([this](const QString& exchangeText) {
        if (const auto fault = handOver_.record_and_import(exchangeText))
            tell(printfFormat(builtinText(Str::CalibrationTestNotRecorded), {*fault}));
    });
    connect(rigGroup_, &CalibrationRigGroup::applyRequested, this, &CcalView::apply);
    connect(rigGroup_, &CalibrationRigGroup::otherRigRequested, this, &CcalView::otherRig);
    // Another window changed the rig: its readings are shown here too.
    connect(&rig_, &SharedRig::changed, this, [this] {
        rigGroup_->showReadings();
        refresh();
    });
    connect(timer_, &QTimer::timeout, this, &CcalView::onTick);
    timer_->setTimerType(Qt::PreciseTimer);
    // The timer starts here, so ticking begins as soon as the view exists.
    timer_->start(100);
}

CcalView::~CcalView() {
    // The procedure may go before this view: nothing may reach it now.
    timer_->stop();
}

void CcalView::setForm(QWidget* form) {
    // Relies on the constructor's layout: a vertical layout whose first item is the top row. The
    // form goes left of the rig group and takes the spare width.
    auto* top = static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout());
    top->insertWidget(0, form, 1);
    // A dialog would make its first button the default, which Enter in any
    // field presses: here that may be CAL START or STOP.
    for (QPushButton* button : window()->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->installEventFilter(this);
    }
    refresh();
}

void CcalView::setWideRow(QWidget* row) { static_cast<QVBoxLayout*>(layout())->insertWidget(1, row); }

// Return or Enter on a watched button clicks it and consumes the key; every other event passes
// through.
bool CcalView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button || (key != Qt::Key_Return && key != Qt::Key_Enter))
        return QWidget::eventFilter(watched, event);
    button->click();
    return true;
}

// Column 0 has a blank heading, followed by one column per family channel, so sixteen channels
// give seventeen columns. Widths stay fixed because the last section does not stretch.
QTreeWidget* CcalView::channelList(const char* name, QWidget* parent, int nameWidth, int channelWidth) const {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1StringView(name));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHeaderLabels(QStringList{QStringLiteral(" ")} + family_.channels);
    list->header()->setStretchLastSection(false);
    list->setColumnWidth(0, nameWidth);
    for (int c = 1; c <= family_.channels.size(); ++c) {
        list->setColumnWidth(c, channelWidth);
        list->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    return list;
}

QLineEdit* CcalView::readOnlyField(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1StringView(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QPushButton* CcalView::eventButton(const QString& text, const char* name, int event, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1StringView(name));
    connect(button, &QPushButton::clicked, this, [this, event] { procedure_.post(event); });
    return button;
}

// Sets the widgets to the current connection state now; refresh keeps them in step after that.
void CcalView::addConnectedOnly(std::initializer_list<QWidget*> widgets) {
    connectedOnly_.insert(connectedOnly_.end(), widgets.begin(), widgets.end());
    for (QWidget* w : widgets)
        w->setEnabled(connected());
}

// Both the link and valid data are needed, so a connection still reading counts as not connected.
bool CcalView::connected() const { return procedure_.connected() && procedure_.dataValid(); }

// The timer is restarted only if it was running and the window was not closed while the dialog was
// open.
void CcalView::betweenTicks(const std::function<void()>& dialog) {
    const bool running = timer_->isActive();
    timer_->stop();
    dialog();
    if (running && !closed_)
        timer_->start();
}

// Refuse only tells why. Ask writes only when the user answers Yes, with No as the default. A
// refused setting and a lost link each end in their own message.
void CcalView::writeFileToInstrument(const cal::CalibrationWriteBack& decision, const std::function<void()>& write) {
    using Decision = cal::CalibrationWriteBack::Decision;
    betweenTicks([&] {
        if (decision.decision() == Decision::Refuse) {
            tell(printfFormat(builtinText(Str::CalibrationNoUnitForFile), {decision.message()}));
            return;
        }
        if (decision.decision() == Decision::Ask
            && QMessageBox::question(window(), window()->windowTitle(), decision.message(),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   != QMessageBox::Yes)
            return;
        try {
            write();
            tell(builtinText(Str::CalibrationFileWritten));
        } catch (const WriteRefused&) {
            tell(builtinText(Str::CalibrationWriteRefused));
        } catch (const LinkLost&) {
            tell(printfFormat(builtinText(Str::CalibrationNoUnitForFile),
                              {builtinText(Str::CalibrationLostConnection)}));
        }
    });
}

// Tick first, so the refresh and the messages show what that tick did.
void CcalView::onTick() {
    procedure_.tick();
    refresh();
    showMessages();
}

// Drains all pending procedure messages into told_ first, then shows them one at a time with the
// timer stopped.
void CcalView::showMessages() {
    // A message box lets the timer through: the timer waits, and the next
    // message waits for this one.
    const bool running = timer_->isActive();
    timer_->stop();
    while (const auto message = procedure_.takeMessage())
        told_.push_back(*message);
    while (!told_.empty()) {
        const QString message = told_.front();
        told_.pop_front();
        QMessageBox::information(this, window()->windowTitle(), message);
    }
    if (running && !closed_)
        timer_->start();
}

void CcalView::refresh() {
    const bool up = connected();
    for (QWidget* w : connectedOnly_)
        w->setEnabled(up);
    connection_->setText(up && stateText_ ? stateText_() : builtinText(Str::CalibrationNotConnected));
    status_->setText(procedure_.statusText());
    rigGroup_->refresh();
    showLog();
    Q_EMIT refreshed();
}

// Adds only the rows not yet shown. With 5 shown and 7 rows, rows 5 and 6 are added. A new clear
// count, or fewer rows than shown, rebuilds the list from the start. The list scrolls to the last
// row only when rows were added.
void CcalView::showLog() {
    const auto& rows = procedure_.log().rows();
    if (procedure_.log().clears() != logClears_ || rows.size() < logShown_) {
        log_->clear();
        logShown_ = 0;
        logClears_ = procedure_.log().clears();
    }
    if (rows.size() == logShown_)
        return;
    for (; logShown_ < rows.size(); ++logShown_) {
        const cal::CalibrationLog::Row& row = rows[logShown_];
        addRow(log_, row.label, row.values);
    }
    log_->scrollToItem(log_->topLevelItem(log_->topLevelItemCount() - 1));
}

// Value columns are right-aligned. A column widens to fit its text plus two average character
// widths, but never narrows. Values beyond the list's columns are left unmeasured.
void CcalView::addRow(QTreeWidget* list, const QString& label, const QStringList& values) {
    // A run's row ends with a line break (it is the status text as well);
    // in a list row that would only cut the label short.
    QString shown = label;
    while (shown.endsWith(u'\n'))
        shown.chop(1);
    auto* item = new QTreeWidgetItem(list, QStringList{shown} + values);
    const QFontMetrics metrics(list->font());
    const int margin = metrics.averageCharWidth() * 2;
    for (int c = 0; c <= values.size() && c < list->columnCount(); ++c) {
        if (c > 0)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        const int wanted = metrics.horizontalAdvance(item->text(c)) + margin;
        if (wanted > list->columnWidth(c))
            list->setColumnWidth(c, wanted);
    }
}

// The typed readings go into the record before the apply event is posted, so the procedure sees
// them at its next tick.
void CcalView::apply() {
    rigGroup_->readReadings();
    procedure_.post(family_.applyEvent);
    if (family_.applyAnnounces)
        rig_.announce();
}

// The rig dialog runs between ticks, and a refresh follows only when the dialog is accepted.
void CcalView::otherRig() {
    // The new rig shows in every window at its next refresh (the identifier
    // and the values computed); the readings typed and not yet applied in
    // the other windows stay as they are.
    betweenTicks([this] {
        CcalRigDlg dlg(rig_.record(), rig_.store(), window());
        if (dlg.exec() == QDialog::Accepted)
            refresh();
    });
}

// The menu is kept so closeWindow can ask it whether the window may close.
CalibrationFileMenu& CcalView::setDocument(CalibrationFileMenu::Document document) {
    fileMenu_ = new CalibrationFileMenu(std::move(document), procedure_, *this);
    return *fileMenu_;
}

// Once closed, it returns true at once. Otherwise, if changes are held, it asks (default No) and
// stops the procedure at once; then the File menu may still refuse. Only then is the window marked
// closed and the timer stopped.
bool CcalView::closeWindow() {
    if (closed_)
        return true;
    if (procedure_.changesHeld()) {
        bool stop = false;
        betweenTicks([&] {
            stop = QMessageBox::question(this, window()->windowTitle(), builtinText(Str::CalibrationStopOnClose),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                == QMessageBox::Yes;
        });
        if (!stop)
            return false;
        // Stopped before the document is saved: it then holds what the
        // instrument got back, not the procedure's temporary values.
        procedure_.stopAtOnce(family_.stopEvent);
    }
    if (fileMenu_ && !fileMenu_->mayClose())
        return false; // what the stop said is shown by the next tick
    closed_ = true;
    timer_->stop();
    // What the stop says ("Calibration Stopped") has no window left to be
    // shown in.
    while (procedure_.takeMessage()) {
    }
    return true;
}

// all_of stops at the first window that refuses to close, leaving the later ones open. With no
// views, it returns true.
bool CcalView::closeWindowsOf(const QWidget& owner) {
    const QList<CcalView*> views = owner.findChildren<CcalView*>();
    return std::all_of(views.begin(), views.end(), [](CcalView* view) { return view->window()->close(); });
}

} // namespace corvane::gui
