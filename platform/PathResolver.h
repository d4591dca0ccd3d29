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
QString resolvePath(const QString& path);

// The same questions, asked through the resolver.
bool pathExists(const QString& path);
bool isFile(const QString& path);
bool isDirectory(const QString& path);

}  // namespace kvl
