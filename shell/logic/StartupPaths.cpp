#include "shell/logic/StartupPaths.h"

#include "shell/logic/Lib1.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kvl {

StartupPaths StartupPathsFrom(const QString& absoluteProgramPath)
{
    StartupPaths paths;
    QString path = absoluteProgramPath;
    // A path of this system begins with "/", and a "\" in it is a plain
    // character of a directory's name; one written with "\" throughout is
    // the Windows platform's.
    if (!path.startsWith(QLatin1Char('/')))
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    paths.exePath = UpperCaseStr(path);
    const qsizetype slash = paths.exePath.lastIndexOf(QLatin1Char('/'));
    const QString name = paths.exePath.mid(slash + 1);
    paths.formikMode = name.startsWith(QLatin1String("FORMIK")) && name.size() >= 7
                       && name.at(6) == QLatin1Char('.');
    // The personality is read from the upper-cased name; the directory keeps
    // the path's own letters, since it is shown and names the settings files.
    // A program in the root directory gives an empty directory part here,
    // as "C:" does on Windows; "/" + name still finds the files.
    paths.programDir = slash < 0 ? QString() : path.left(slash);
    return paths;
}

QString AbsoluteProgramPath(const QString& argv0)
{
    if (!argv0.contains(QLatin1Char('/'))) {
        const QString found = QStandardPaths::findExecutable(argv0);
        if (!found.isEmpty())
            return found;
    }
    // Made absolute without resolving links or "..": the name as started
    // decides the personality.
    return QDir::cleanPath(QDir::current().absoluteFilePath(argv0));
}

}  // namespace kvl
