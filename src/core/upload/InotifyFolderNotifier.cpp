#include "upload/InotifyFolderNotifier.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace corvane {

InotifyFolderNotifier::InotifyFolderNotifier() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

InotifyFolderNotifier::~InotifyFolderNotifier() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool InotifyFolderNotifier::arm(const QString& folder) {
    if (fd_ < 0)
        return false;
    // Adding a watch that exists returns the same one; after the folder was
    // removed (the kernel dropped the watch) it starts a new one.
    const QByteArray path = QFile::encodeName(folder);
    watch_ = inotify_add_watch(fd_, path.constData(),
                               IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_CLOSE_WRITE | IN_ONLYDIR);
    return watch_ >= 0;
}

bool InotifyFolderNotifier::signalled() {
    if (fd_ < 0)
        return false;
    bool any = false;
    alignas(inotify_event) std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        any = true;
    }
    return any;
}

} // namespace corvane
