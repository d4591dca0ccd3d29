#pragma once

// What a name stands for on disk. Only regular files are read or replaced:
// opening a FIFO waits for a writer, reading a device never ends, and
// replacing either by a saved file destroys it. Asking the kind never opens
// the file, so the question itself never waits.

#include <QString>

namespace kvl {

enum class FileKind {
    Missing,    // nothing of that name (or a dangling link)
    Regular,    // a regular file, or a link that leads to one
    Directory,  // a directory, or a link that leads to one
    Other       // a FIFO, a device or a socket, or a link to one
};

// The kind of what path names, after following links. The name is used as
// it stands (no case-blind match).
FileKind fileKind(const QString& path);

// True when something of that name exists and is not a regular file: the
// name must then be neither read nor replaced.
bool existsButNotRegular(const QString& path);

// The one wording for such a name: "<name> is not a regular file."
QString notRegularFileText(const QString& name);

// "<name> could not be <done>: <reason>", or the reason alone when it names
// the file already (as "<name> is not a regular file." does), so that a box
// names the file once.
QString fileFailureText(const QString& name, const QString& done, const QString& reason);

}  // namespace kvl
