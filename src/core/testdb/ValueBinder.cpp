/*
 * Sends one QVariant to the typed binding of its kind: integers and bools as 64-bit integers,
 * floats as doubles, and anything else as text.
 */
#include "testdb/ValueBinder.h"

namespace corvane {

void ValueBinder::bind(int index, const QVariant& value) {
    if (value.isNull() || !value.isValid()) {
        bindNull(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        bindInt(index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        bindDouble(index, value.toDouble());
        break;
    // ULongLong has no case here, so it binds as text.
    default:
        bindText(index, value.toString());
        break;
    }
}

} // namespace corvane
