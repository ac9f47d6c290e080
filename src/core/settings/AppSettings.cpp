/*
 * Applies the program's setting rules to two CRegistry stores, a per-user one and a per-machine
 * one. Every write goes through check, which records the store's lastError when the write fails
 * and passes the result through. Callers therefore get a bool, while the texts gather in errors_
 * until takeErrorReport turns them into one message and empties the list. Reads fall back to
 * defaults: the view format to the machine value and then 0, and the list of fields to
 * initialListViewFields.
 */
#include "settings/AppSettings.h"

#include "codes/ViewFormat.h"
#include "testdb/DatabaseLocation.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QFileInfo>

namespace corvane {

// The same numbers, in the same order, as the text initialiseUserSettings writes on a first start.
QList<int> AppSettings::initialListViewFields() { return {0, 4, 1, 2, 5, 6, 7, 8, 9, 10}; }

bool AppSettings::check(bool written, const CRegistry& store) {
    if (!written)
        errors_ << store.lastError();
    return written;
}

QList<int> AppSettings::initialiseUserSettings() {
    // Written only when has_text finds no usable value, so a list the person already chose is
    // kept.
    if (!user_.has_text(SettingName::ListViewFields))
        check(user_.write_text(SettingName::ListViewFields,
                               QStringLiteral("0, 4, 1, 2, 5, 6, 7, 8, 9, 10")),
              user_);
    if (!user_.has_number(SettingName::UseDocumentTabs))
        check(user_.write_number(SettingName::UseDocumentTabs, 1), user_);
    const QList<int> fields = user_.read_number_list(SettingName::ListViewFields);
    // A stored list that yields no numbers, such as an empty text, falls back to the initial list.
    return fields.isEmpty() ? initialListViewFields() : fields;
}

int AppSettings::readViewFormat() {
    if (user_.has_number(SettingName::ViewFormat))
        return user_.read_number(SettingName::ViewFormat);
    // The machine value is copied into the user store once, so later reads take the user value
    // even if the machine value changes.
    if (machine_.has_number(SettingName::MachineViewFormat)) {
        const int format = machine_.read_number(SettingName::MachineViewFormat);
        check(user_.write_number(SettingName::ViewFormat, format), user_);
        return format;
    }
    return 0;
}

bool AppSettings::writeViewFormat(int format) {
    return check(user_.write_number(SettingName::ViewFormat, format), user_);
}

bool AppSettings::resetListViewFields(int format, QList<int>& fields) {
    // default_list_fields gives nothing for an unknown format, and `fields` is then written back
    // unchanged.
    if (const auto defaults = codes::default_list_fields(format))
        fields = QList<int>(defaults->begin(), defaults->end());
    return check(user_.write_number_list(SettingName::ListViewFields, fields), user_);
}

bool AppSettings::useDocumentTabs() const {
    // An absent or non-numeric value reads as -1, which counts as on.
    return user_.read_number(SettingName::UseDocumentTabs) != 0;
}

bool AppSettings::setUseDocumentTabs(bool on) {
    return check(user_.write_number(SettingName::UseDocumentTabs, on ? 1 : 0), user_);
}

bool AppSettings::calibrationEnabled() const {
    // Only exactly 1 enables. An absent value (-1) or a 2 does not.
    return user_.read_number(SettingName::CalibrationEnabled) == 1;
}

bool AppSettings::setCalibrationEnabled(bool on) {
    return check(user_.write_number(SettingName::CalibrationEnabled, on ? 1 : 0), user_);
}

bool AppSettings::resetCalibrationAccess() { return setCalibrationEnabled(false); }

bool AppSettings::registerDatabase(const QString& location) {
    // Database is written first; when that write fails, DatabaseDirectory is not touched.
    if (!check(machine_.write_text(SettingName::Database, location), machine_))
        return false;
    // A server's database has no folder: the folder of the files stays.
    if (DatabaseLocation::looksLikeUrl(location))
        return true;
    return check(machine_.write_text(SettingName::DatabaseDirectory, QFileInfo(location).absolutePath()),
                 machine_);
}

QString AppSettings::takeErrorReport() {
    if (errors_.isEmpty())
        return {};
    // All pending texts go into the one message, one per line, so two failed writes give two
    // lines.
    const QString report = printfFormat(builtinText(Str::SettingsNotSaved), {errors_.join(u'\n')});
    errors_.clear();
    return report;
}

} // namespace corvane
