/*
 * Watches one folder through an inotify descriptor opened non-blocking; arm adds or renews the
 * watch and signalled drains every pending event.
 */
#pragma once
// FolderNotifier on Linux's inotify, read without blocking.

#include "upload/FolderNotifier.h"

namespace corvane {

class InotifyFolderNotifier : public FolderNotifier {
public:
    InotifyFolderNotifier();
    ~InotifyFolderNotifier() override;
    InotifyFolderNotifier(const InotifyFolderNotifier&) = delete;
    InotifyFolderNotifier& operator=(const InotifyFolderNotifier&) = delete;

    bool arm(const QString& folder) override;
    bool signalled() override;

private:
    int fd_ = -1;
    int watch_ = -1;
};

} // namespace corvane
