/*
 * Puts a calendar button at the trailing end of a filter box's line edit. Each click builds a new
 * popup calendar just below the box, preset to the box's day when its text parses as a timestamp;
 * clicking a day writes it to the box in stored form, closes the popup, then runs the apply
 * callback.
 */
#include "views/DateFilterPicker.h"

#include "exchange/ExchangeTimestamp.h"
#include "frame/ThemeIcon.h"
#include "views/FilterComboBox.h"

#include <QAction>
#include <QCalendarWidget>
#include <QLineEdit>

namespace corvane::gui {

void attachDatePicker(FilterComboBox* box, DateBound bound, std::function<void()> apply) {
    QAction* open = box->lineEdit()->addAction(commandIcon(QStringLiteral("calendar"), QStringLiteral("x-office-calendar")),
                                               QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("pickDate"));
    open->setToolTip(QObject::tr("Pick a Day"));
    QObject::connect(open, &QAction::triggered, box, [box, bound, apply = std::move(apply)] {
        auto* calendar = new QCalendarWidget(box);
        calendar->setWindowFlags(Qt::Popup);
        calendar->setObjectName(QStringLiteral("datePicker"));
        // A popup also closes on a click outside it, so this frees each calendar however it ends.
        calendar->setAttribute(Qt::WA_DeleteOnClose);
        if (const auto shown = ExchangeTimestamp::parse(box->currentText()))
            calendar->setSelectedDate(shown->date());
        QObject::connect(calendar, &QCalendarWidget::clicked, box, [box, bound, apply, calendar](QDate day) {
            // From takes the day's first second and To its last, so a To day includes all of that
            // day.
            const QTime time = bound == DateBound::From ? QTime(0, 0, 0) : QTime(23, 59, 59);
            box->setEditText(ExchangeTimestamp::storedText(QDateTime(day, time)));
            calendar->close();
            apply();
        });
        calendar->move(box->mapToGlobal(QPoint(0, box->height())));
        calendar->show();
    });
}

} // namespace corvane::gui
