#pragma once

// File-name rules of opening and saving: kind keys, companion names, the
// recent-file list, and the filter entries of the open and save dialogs.

#include <QString>
#include <QStringList>

namespace kvl {

// The first four characters of the extension (from the last "." of the file
// name part, "." included), upper-cased; empty when there is none.
QString KindKey(const QString& fileName);

// The companion base: the path up to its first "." within the file-name part
// (a "." in a directory name does not count); empty when the name has none,
// which gives no companions.
QString CompanionBase(const QString& fileName);

// The companion of fileName with the given extension (".LST", ".PLT"...):
// the companion base followed by it, under the name the file really has on
// disk (the extension may be written in small letters there); empty when the
// name has no companion base. The base's own letters win: an exact-case
// file is taken before any other spelling, and a file whose extension is in
// small letters looks for its companions in small letters first.
QString CompanionFile(const QString& fileName, const QString& extension);

// The bare file name (no directory).
QString BareName(const QString& path);
// The directory part without its trailing separator ("" for a bare name).
QString DirectoryOf(const QString& path);

inline constexpr int MaxRecentFiles = 8;
// Moves name to the newest place of the recent-file list (oldest first);
// entries compare without regard to letter case; names of 3 characters or
// fewer are not recorded; at most 8 entries are kept.
void AddRecentFile(QStringList& list, const QString& name);

// The open dialog's filter and the entry that a kind key selects.
extern const char* const OpenDialogFilter;
int OpenFilterEntry(const QString& key);

// The save dialog's filter and the Save As table.
extern const char* const SaveDialogFilter;
struct SaveAsRow {
    int entry = 0;           // filter entry = row number; 0 when no row matches
    QString defaultExt;      // without the dot; empty for none
    int editorKind = 0;      // the kind a text editor window takes; 0 unchanged
};
SaveAsRow SaveAsRowFor(const QString& key);

}  // namespace kvl
