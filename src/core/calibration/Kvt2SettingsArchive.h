#pragma once
// The settings record of a KVT2 or FOJ2 counter as the calibration files
// keep it: texts, then every 32-bit field in the record's fixed order. The
// clock, the two noise thresholds, the capabilities and the password are
// not kept. The record also carries one text of its own that no listing
// names (`unnamedText`); it is kept so that a file reads back as it was.
// The six AS4059 classes of a target are kept as a text of six bytes, one
// signed class per byte.
//
// Reading fills a record only from a file whose values the counter can
// hold: a threshold or another field bound to a 16-bit register outside
// that register's range, or a text longer than its registers, marks the
// file as not one of these.

#include "calibration/ArchiveReader.h"
#include "calibration/ArchiveWriter.h"
#include "instruments/kvt2.h"

#include <string>

namespace corvane::cal {

struct Kvt2SettingsArchive {
    kvt2::Set set;
    std::string unnamedText;

    void write(ArchiveWriter& out) const;
    // Reads into this record; on a fault the record holds a mixture, so
    // the caller reads into a copy and keeps it only when the file is good.
    void read(ArchiveReader& in);

    // `onto` with every field the archive keeps taken from this record.
    kvt2::Set archivedOnto(const kvt2::Set& onto) const;
};

} // namespace corvane::cal
