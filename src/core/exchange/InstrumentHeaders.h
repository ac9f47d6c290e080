#pragma once
// The header lines of "data.csv" for the instrument downloads, one layout per
// family. Each ends with "\n"; the record lines follow (ExchangeRecordLine).

#include <QString>

namespace corvane {

class InstrumentHeaders {
public:
    static QString write_kvt2_header();   // KVT2 and FOJ2
    static QString write_kvt3_header();
    static QString write_wqn_header(bool extendedChannels);
};

} // namespace corvane
