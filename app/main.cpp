// The shell program: KVLSHELL.EXE, and FORMIK.EXE under its FORMIK name.

#include "platform/Dialogs.h"
#include "platform/PathResolver.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "app/KVLSHL.h"
#include "shell/logic/Globals.h"
#include "shell/logic/StartupPaths.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Names are the bytes of the command line, decoded without loss (Qt's
    // own decoding turns bytes that are not UTF-8 into a name of nothing).
    const QString programPath = kvl::AbsoluteProgramPath(kvl::decodeFileName(argv[0]));
    QApplication app(argc, argv);
    // The application has taken its own options out of argv.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(kvl::decodeFileName(QByteArray(argv[i])));
    kvl::QtDialogs qtDialogs;
    kvl::installDialogsFromEnvironment(&qtDialogs);
    return kvl::RunShell(programPath, arguments);
}
