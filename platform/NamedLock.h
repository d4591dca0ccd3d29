#pragma once

// A named lock that lives as long as its owner: an flock() on a lock file
// named after the lock, in a directory of the user's own: $XDG_RUNTIME_DIR,
// else "kvl-<uid>" (or "kvl-<uid>.1" to ".9") in the temporary directory,
// made 0700 and used only while the user owns it; when another user holds
// all ten names, a directory made new for the user ("kvl-<uid>-XXXXXX").
// Another user's files, in the shared temporary directory or planted under
// the same name, never hold a lock of ours nor refuse one. The kernel frees
// a lock when the process ends, however it ends.

#include <QString>

namespace kvl {

class NamedLock {
public:
    NamedLock() = default;
    ~NamedLock() { release(); }
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;
    NamedLock(NamedLock&& other) noexcept;
    NamedLock& operator=(NamedLock&& other) noexcept;

    // Takes the lock called name; false when another holder has it (in this
    // process or another) or the lock file cannot be opened. A lock held
    // already by this object is released first.
    bool tryAcquire(const QString& name);
    void release();
    bool isHeld() const { return fd_ >= 0; }
    QString name() const { return name_; }

    // The lock file for a name; characters other than letters, digits and
    // "._-()" are written as %XX so that any name gives one safe file name.
    static QString lockFilePath(const QString& name);
    // The directory of the lock files; empty when no directory of the
    // user's own can be found or made.
    static QString lockDirectory();

private:
    int fd_ = -1;
    QString name_;
};

}  // namespace kvl
