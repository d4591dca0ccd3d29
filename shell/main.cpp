// The shell program: KVLSHELL.EXE, and FORMIK.EXE under its FORMIK name.

#include "platform/Dialogs.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/KVLSHL.h"
#include "shell/logic/Globals.h"
#include "shell/logic/StartupPaths.h"

#include <QApplication>

// Resolves the program path from argv[0] before building the application, passes the Qt dialogs to
// the installer that reads the environment, then runs the shell with the arguments after the
// program name.
int main(int argc, char** argv)
{
    const QString programPath = kvl::AbsoluteProgramPath(QString::fromLocal8Bit(argv[0]));
    QApplication app(argc, argv);
    kvl::QtDialogs qtDialogs;
    kvl::installDialogsFromEnvironment(&qtDialogs);
    return kvl::RunShell(programPath, app.arguments().mid(1));
}
