#pragma once
// Where the values of one row are bound by their place (from 0): a prepared
// statement, or the rows an inserter collects for one statement of many.
// Values are always bound, never written into SQL text.

#include <QStringView>
#include <QVariant>

namespace corvane {

class ValueBinder {
public:
    virtual ~ValueBinder() = default;
    ValueBinder(const ValueBinder&) = delete;
    ValueBinder& operator=(const ValueBinder&) = delete;

    // A null or invalid QVariant binds NULL; other values go to the typed
    // binding of their kind.
    virtual void bind(int index, const QVariant& value);
    virtual void bindNull(int index) = 0;
    virtual void bindInt(int index, qint64 value) = 0;
    virtual void bindDouble(int index, double value) = 0;
    // The binder keeps its own copy of the text.
    virtual void bindText(int index, QStringView text) = 0;

protected:
    ValueBinder() = default;
};

} // namespace corvane
