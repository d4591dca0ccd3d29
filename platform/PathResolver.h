#pragma once

// One resolver for every file the programs open. Names come from settings,
// decks and upper-cased command lines written for a case-blind file system;
// here file names are case-sensitive bytes, so a path is matched component
// by component without regard to case when the exact path does not exist.
// Only existing files are found that way: a name given for writing is
// created exactly as given (resolveForWriting).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kvl {

// Returns the existing file or directory that path names. The exact path is
// tried first: a "\" in a name that exists on disk is a plain character.
// Otherwise "\" counts as "/" (names formed on the Windows platform, and
// entries of its settings files), and each component is matched against its
// directory's listing without regard to case (an exact-case entry wins).
// For a path that does not exist, returns its longest resolvable directory
// prefix followed by the remaining components as given, so that a new file
// lands in the existing directory under the name the program formed.
// Relative paths count from the current working directory and stay relative.
//
// This answer is also the one name under which the programs keep, show,
// store and pass on a file: names formed upper-case for a case-blind file
// system (a command line, a recent-file list, companion extensions, stored
// settings) go through here once, so that a caption, a menu or a runner's
// argument never names a path that does not exist. Comparisons of names
// stay case-blind where the programs compare them.
QString resolvePath(const QString& path);

// The name under which a file given for writing (Save As, exports, run
// decks, a chosen destination) is created or replaced: its directory
// resolved, its last component exactly as given, so that a save to a.dck
// never replaces A.DCK. A "\" counts as a separator only when the name's own
// directory does not exist and the one it names with "\" as "/" does.
QString resolveForWriting(const QString& path);

// The file a program's command line names. An absolute name stands as it is;
// a relative one counts from startDir, the directory the program was started
// in, and, when no file of that name is there, from programDir. The answer is
// absolute and resolved; when neither directory holds such a file it is the
// name counted from startDir. Empty for an empty argument.
QString commandLineFile(const QString& argument, const QString& startDir,
                        const QString& programDir);

// The same questions, asked through the resolver.
bool pathExists(const QString& path);
bool isFile(const QString& path);
bool isDirectory(const QString& path);

// File names are bytes on disk; Qt's own conversion turns bytes that are
// not UTF-8 into U+FFFD, after which the name names nothing. These two keep
// every name: valid UTF-8 decodes as Qt decodes it, and each byte that is
// not part of a valid UTF-8 sequence becomes the lone surrogate U+DC00 plus
// the byte (U+DC80 to U+DCFF), which encodeFileName turns back into it.
// Every file the platform layer opens, saves or lists goes through these.
QString decodeFileName(const QByteArray& bytes);
QByteArray encodeFileName(const QString& name);

// The names in dir (no "." and ".."), decoded without loss; empty when the
// directory cannot be read.
QStringList directoryEntries(const QString& dir);

// The working directory, and changing it, for directories whose names are
// not UTF-8 too (Qt's own calls lose such a name).
QString currentDirectory();
bool changeDirectory(const QString& dir);

}  // namespace kvl
