#pragma once

// One resolver for every file the programs open. Names come from settings,
// decks and upper-cased command lines written for a case-blind file system;
// here file names are case-sensitive, so a path is matched component by
// component without regard to case when the exact path does not exist.

#include <QString>

namespace kvl {

// Returns the existing file or directory that path names: '\\' counts as '/',
// the exact path is tried first, then each component is matched against its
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

}  // namespace kvl
