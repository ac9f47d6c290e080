/*
 * Holds the family-independent part of a settings model. Rows come from info(i), value(i) and
 * setValue, and a subclass supplies the rules: items, visible, enabled, afterChange, displayText,
 * store and forgetButtons. Text edits follow one path: rowOf finds the row, membership of a served
 * dialog and then visible/enabled decide whether it is offered, check parses and range-checks the
 * text, and setValue and afterChange apply it. The opened_ snapshot lets cancel put every row
 * back, while write compares each row against it and hands only the differing indices to store.
 */
#include "instsettings/SettingsModel.h"

#include "instruments/InstrumentTexts.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

QString name(const SettingInfo& s) { return QString::fromLatin1(s.name); }

// Hours are not wrapped: 3725 gives "01:02:05" and 86400 gives "24:00:00".
QString timeOfDayText(std::int64_t seconds) {
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// "HH:MM:SS" (24:00:00 included, as the wait picker allows) or plain seconds.
std::optional<std::int64_t> parseTimeOfDay(const QString& text) {
    // The hour is checked only by the caller's min and max, so "99:00:00" parses here. "1:02:03"
    // gives 3723.
    static const QRegularExpression hms(QStringLiteral("^(\\d{1,2}):(\\d{2}):(\\d{2})$"));
    if (const auto m = hms.match(text); m.hasMatch()) {
        const int h = m.captured(1).toInt(), min = m.captured(2).toInt(), s = m.captured(3).toInt();
        if (min > 59 || s > 59)
            return std::nullopt;
        return std::int64_t{h} * 3600 + min * 60 + s;
    }
    // A plain number is taken as seconds. For example, "90" gives 90, and a negative value passes
    // here and is refused by the range check.
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(n) : std::nullopt;
}

// Uses %g, which gives at most six significant digits; -327.67 prints as "-327.67".
QString realText(double v) { return QString::asprintf("%g", v); }

} // namespace

// Only rows sharing a bit with the served dialogs appear, so NoControl rows are listed only when
// dialogs_ includes that bit.
std::vector<const SettingInfo*> SettingsModel::settings() const {
    std::vector<const SettingInfo*> out;
    for (std::size_t i = 0; i < rowCount(); ++i) {
        const SettingInfo& s = info(i);
        if ((s.dialogs & dialogs_) != 0)
            out.push_back(&s);
    }
    return out;
}

// Exact, case-sensitive match on the row name; the first match wins.
std::optional<std::size_t> SettingsModel::rowOf(const QString& name) const {
    for (std::size_t i = 0; i < rowCount(); ++i) {
        if (name == QLatin1String(info(i).name))
            return i;
    }
    return std::nullopt;
}

const SettingInfo* SettingsModel::find(const QString& name) const {
    const auto row = rowOf(name);
    return row ? &info(*row) : nullptr;
}

// Returns 0 for an unknown name and for a missing, real or text value, just as for a stored 0.
std::int64_t SettingsModel::number(const QString& name) const {
    const auto row = rowOf(name);
    if (!row)
        return 0;
    const SettingValue v = value(*row);
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return *i;
    return 0;
}

// A missing value gives an empty text. Hex values print in upper case without a prefix, e.g. 255
// gives "FF".
QString SettingsModel::text(const QString& settingName) const {
    const auto row = rowOf(settingName);
    if (!row)
        return {};
    const SettingInfo& s = info(*row);
    if (s.type == SettingType::Display)
        return displayText(s);
    const SettingValue v = value(*row);
    if (const auto* str = std::get_if<std::string>(&v))
        return QString::fromLatin1(*str);
    if (const auto* d = std::get_if<double>(&v))
        return realText(*d);
    const auto* i = std::get_if<std::int64_t>(&v);
    if (!i)
        return {};
    switch (s.type) {
    case SettingType::TimeOfDay:
        return timeOfDayText(*i);
    case SettingType::Clock: {
        const auto t = InstrumentTexts::instrumentTime(*i);
        return t ? t->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    }
    case SettingType::Hex:
        return QString::number(*i, 16).toUpper();
    default:
        return QString::number(*i);
    }
}

std::vector<SettingsModel::Item> SettingsModel::items(const SettingInfo&) const { return {}; }

// Returns the position of the item in the list, not its value, and -1 when no item carries the
// stored value.
int SettingsModel::currentItem(const QString& settingName) const {
    const SettingInfo* s = find(settingName);
    if (!s)
        return -1;
    const auto list = items(*s);
    const std::int64_t v = number(settingName);
    const auto it = std::find_if(list.begin(), list.end(), [&](const Item& item) { return item.value == v; });
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

std::optional<QString> SettingsModel::check(const SettingInfo& s, const QString& raw, SettingValue& out) const {
    const QString text = raw.trimmed();
    const QString label = name(s);
    // Read-only types are refused before any parsing, even for an empty text.
    if (s.readOnly || s.type == SettingType::Clock || s.type == SettingType::Display)
        return printfFormat(builtinText(Str::SettingReadOnly), {label});
    // Blank is tested before parsing, so an empty field on a blankIsMissing row becomes the
    // missing-value mark.
    if (text.isEmpty() && s.blankIsMissing) {
        out = std::monostate{};
        return std::nullopt;
    }
    const auto outOfRange = [&](const QString& lo, const QString& hi) {
        return printfFormat(builtinText(Str::SettingOutOfRange), {label, lo, hi, raw});
    };
    switch (s.type) {
    case SettingType::Text:
    case SettingType::ClassSet: {
        // Only Text has a length limit; ClassSet text is limited to Latin-1 characters only.
        if (text.size() > s.max && s.type == SettingType::Text)
            return printfFormat(builtinText(Str::SettingTooLong), {label, static_cast<int>(s.max)});
        const bool latin1 = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 256; });
        if (!latin1)
            return printfFormat(builtinText(Str::SettingCharacters), {label});
        out = text.toLatin1().toStdString();
        return std::nullopt;
    }
    case SettingType::Hex: {
        // One to eight hex digits with an optional 0x, so "0x1f" gives 31 and the result never
        // exceeds the U32 maximum.
        static const QRegularExpression hex(QStringLiteral("^(0[xX])?[0-9A-Fa-f]{1,8}$"));
        if (!hex.match(text).hasMatch())
            return printfFormat(builtinText(Str::SettingNotHex), {label, raw});
        const QString digits = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2) : text;
        out = static_cast<std::int64_t>(digits.toULongLong(nullptr, 16));
        return std::nullopt;
    }
    case SettingType::R100: {
        bool ok = false;
        const double d = text.toDouble(&ok);
        // Limits are in hundredths: a row range of -32767..32767 accepts -327.67..327.67.
        const double lo = s.min / 100.0, hi = s.max / 100.0;
        if (!ok || !std::isfinite(d) || d < lo || d > hi)
            return outOfRange(realText(lo), realText(hi));
        out = d;
        return std::nullopt;
    }
    case SettingType::TimeOfDay: {
        const auto seconds = parseTimeOfDay(text);
        // The error shows the limits as times, e.g. a maximum of 1800 shows as "00:30:00".
        if (!seconds || *seconds < s.min || *seconds > s.max)
            return outOfRange(timeOfDayText(s.min), timeOfDayText(s.max));
        out = *seconds;
        return std::nullopt;
    }
    case SettingType::Choice: {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        const auto list = items(s);
        // The value must equal an item's value. The refusal lists every item as "value (text)".
        const bool listed = ok && std::any_of(list.begin(), list.end(), [&](const Item& i) { return i.value == n; });
        if (!listed) {
            QStringList values;
            for (const Item& i : list)
                values << QStringLiteral("%1 (%2)").arg(i.value).arg(i.text);
            return printfFormat(builtinText(Str::SettingNotAnItem), {label, values.join(QStringLiteral(", ")), raw});
        }
        out = static_cast<std::int64_t>(n);
        return std::nullopt;
    }
    default: {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (!ok || n < s.min || n > s.max)
            return outOfRange(QString::number(s.min), QString::number(s.max));
        out = static_cast<std::int64_t>(n);
        return std::nullopt;
    }
    }
}

std::optional<QString> SettingsModel::setText(const QString& settingName, const QString& text) {
    const auto row = rowOf(settingName);
    // Rows outside the served dialogs are reported as unknown, not as not offered.
    if (!row || (info(*row).dialogs & dialogs_) == 0)
        return printfFormat(builtinText(Str::SettingUnknown), {settingName});
    const SettingInfo& s = info(*row);
    if (!visible(s) || !enabled(s))
        return printfFormat(builtinText(Str::SettingNotOffered), {settingName});
    SettingValue v;
    if (auto refused = check(s, text, v))
        return refused;
    // The value is set only after check accepts it, and afterChange runs only on success.
    setValue(*row, v);
    afterChange(s);
    return std::nullopt;
}

SettingsModel::Snapshot SettingsModel::snapshot() const {
    Snapshot s;
    s.reserve(rowCount());
    for (std::size_t i = 0; i < rowCount(); ++i)
        s.push_back(value(i));
    return s;
}

// Stops at the shorter of the row count and the snapshot.
void SettingsModel::restore(const Snapshot& snapshot) {
    for (std::size_t i = 0; i < rowCount() && i < snapshot.size(); ++i)
        setValue(i, snapshot[i]);
}

// forgetButtons runs after the restore, so button effects such as clockSet_ are dropped along with
// the edits.
void SettingsModel::cancel() {
    restore(opened_);
    forgetButtons();
}

// Compares variants, so a row edited and then set back to its opening value is not written;
// opened_ must hold one entry per row.
QStringList SettingsModel::write() {
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < rowCount(); ++i) {
        if (value(i) != opened_[i])
            changed.push_back(i);
    }
    return store(changed);
}

} // namespace corvane
