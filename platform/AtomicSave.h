#pragma once

// Every save writes a temporary file beside the target and renames it over
// the target, so a failed save leaves the old file whole.

#include <QByteArray>
#include <QString>

namespace kvl {

// Writes bytes to path (through the resolver: an existing file of another
// case is replaced, a new file gets its directory resolved). Every step is
// checked: the writes, the flush that empties Qt's buffer (where a full disk
// shows first), and the commit. Returns false and sets error to the reason
// when the save failed; the old file is then untouched and the temporary
// file removed.
bool saveFileAtomically(const QString& path, const QByteArray& bytes,
                        QString* error = nullptr);

// Test seam: makes a later save fail at one step, as a full disk or a
// failing device would, so callers' handling of a failed save can be tested
// without one. The save numbered `skipSaves` from now (0: the next) fails at
// `step`; the others succeed. Reset with SaveStep::None.
enum class SaveStep { None, Open, Write, Flush, Commit };
void injectSaveFault(SaveStep step, int skipSaves = 0);

}  // namespace kvl
