#pragma once

// Reading files: only regular files are read. A FIFO without a writer would
// make the program wait for ever, a device never ends, a directory is no
// file; each is refused with "<name> is not a regular file.". The file is
// opened without waiting (a FIFO put in its place after the question can
// not block either) and its kind is checked on the open file itself.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>

class QFile;

namespace kvl {

// Opens the file that path names (through the resolver) for reading into
// file. False, with error set to the reason, when it cannot be opened or is
// not a regular file; file is then closed. Names whose bytes are not UTF-8
// (decodeFileName) open too. The file is opened on its descriptor, so
// file.fileName() is empty: the caller names the file in its messages.
bool openForReading(QFile& file, const QString& path, QString* error = nullptr);

// The whole file that path names, read into memory. A file that another
// program shortens or rewrites while it is read gives its old content, its
// new content or false with changedWhileReadText; never a signal. A file a
// run appends to gives what stood when the reading began.
bool readWholeFile(const QString& path, QByteArray& bytes, QString* error = nullptr);

// The wording for a file that kept changing while it was read:
// "<name> changed while it was read."
QString changedWhileReadText(const QString& name);

namespace detail {
enum class ReadOutcome { Read, Changed, Failed };
// Reads the regular file open on fd whole into allocate(size) (see
// FileRead.cpp); code is the system's error number for Failed.
ReadOutcome readOpenFile(int fd, const std::function<char*(size_t)>& allocate, size_t& size,
                         int& code);
}  // namespace detail

}  // namespace kvl
