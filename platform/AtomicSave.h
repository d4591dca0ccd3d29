#pragma once

// Every save writes a temporary file beside the target and renames it over
// the target, so a failed save leaves the old file whole.

#include <QByteArray>
#include <QString>

#include <optional>

struct stat;

namespace kvl {

// What tells one state of a file on disk from another: the file itself (a
// rename over it by another program's save brings another one), its size
// and its modification time to the nanosecond.
struct TDiskStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    friend bool operator==(const TDiskStamp&, const TDiskStamp&) = default;
};

// The stamp of the file that path names as it stands (links followed);
// nothing when there is no such file.
std::optional<TDiskStamp> DiskStampOf(const QString& path);
// The stamp of a file from what the system reports of it.
TDiskStamp DiskStampOf(const struct stat& info);

// Writes bytes to the file path names exactly: its directory is resolved,
// its last component is taken as given (resolveForWriting), so a save to
// a.dck never replaces A.DCK; a file the program names by rule is resolved
// by the caller first. A link is followed: a link to a regular file stays a
// link and its target gets the new content, written beside the target.
// Only regular files are replaced: when the target is a FIFO, a device, a
// socket or a directory, nothing is touched and the reason is
// "<path> is not a regular file.". Every step is checked: the writes, the
// sync (where a full disk shows on some file systems), the close and the
// rename. Returns false and sets error to the reason when the save failed;
// the old file is then untouched and the temporary file removed.
bool saveFileAtomically(const QString& path, const QByteArray& bytes,
                        QString* error = nullptr);

// Test seam: makes a later save fail at one step, as a full disk or a
// failing device would, so callers' handling of a failed save can be tested
// without one. The save numbered `skipSaves` from now (0: the next) fails at
// `step`; the others succeed. Reset with SaveStep::None.
enum class SaveStep { None, Open, Write, Flush, Commit };
void injectSaveFault(SaveStep step, int skipSaves = 0);

}  // namespace kvl
