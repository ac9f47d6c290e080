#pragma once
// The peak resident memory of this process, from the kernel's own count
// (VmHWM). reset() starts a new count, so that one phase of a bench (the
// import, not the making of its input) can be measured on its own.

#include <QByteArray>
#include <QFile>

namespace corvane::bench {

class PeakMemory {
public:
    // Lowers the peak to the present resident size ("5" to clear_refs,
    // Linux 4.0 and later). Returns false where the kernel cannot do it; the
    // peak then counts from the start of the process.
    static bool reset() {
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
    }

    // Peak resident memory in MB since the start or the last reset(); 0 when
    // unknown.
    static double megabytes() {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
        }
        return 0;
    }
};

} // namespace corvane::bench
