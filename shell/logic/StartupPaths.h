#pragma once

// What the shell learns from the path it was started as.

#include <QString>

namespace kvl {

struct StartupPaths {
    QString exePath;     // the program file's full path, upper-cased
    QString programDir;  // its directory, as started, without the trailing separator
    bool formikMode = false;
};

// absoluteProgramPath is the program path as started (argv[0] made absolute,
// links not resolved), so that a FORMIK.EXE link keeps its personality.
StartupPaths StartupPathsFrom(const QString& absoluteProgramPath);

// The program path as started: argv[0] made absolute against the working
// directory, or found on PATH when it names no directory.
QString AbsoluteProgramPath(const QString& argv0);

}  // namespace kvl
