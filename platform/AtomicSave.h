#pragma once

// Every save writes a temporary file beside the target and renames it over
// the target, so a failed save leaves the old file whole.

#include <QByteArray>
#include <QString>

namespace kvl {

// Writes bytes to path (through the resolver: an existing file of another
// case is replaced, a new file gets its directory resolved). Returns false
// and sets error to the reason when the save failed; the old file is then
// untouched.
bool saveFileAtomically(const QString& path, const QByteArray& bytes,
                        QString* error = nullptr);

}  // namespace kvl
