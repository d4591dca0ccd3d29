#include "shell/AboutBox.h"
#include "shell/KVLSHL.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"
#include "shell/logic/Startup.h"

#include "platform/Dialogs.h"
#include "platform/PathResolver.h"

#include <QApplication>
#include <QCursor>

namespace kvl {

int RunShell(const QString& programPath, const QStringList& arguments)
{
    const StartupPaths paths = StartupPathsFrom(programPath);
    FormikMode = paths.formikMode;
    ProgramDir = paths.programDir;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::setApplicationName(QStringLiteral("KVLSHELL"));
    QApplication::setApplicationDisplayName(QStringLiteral("KVLSHELL"));

    auto* mainWindow = new TKVLSHELLFORM;
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    if (!mainWindow->FormCreate()) {
        // The program stops before any window is shown, and writes nothing.
        QApplication::restoreOverrideCursor();
        delete mainWindow;
        return 1;
    }
    mainWindow->CreateLongLivedDialogs();
    QApplication::restoreOverrideCursor();
    mainWindow->showMaximized();

    dialogs().runModal(*mainWindow->AboutBox);
    mainWindow->FirstOpen = true;

    // The command-line file, upper-cased as the original did; the resolver
    // finds it whatever its case here. A relative name counts from the
    // program directory, the working directory at this point.
    bool opened = false;
    if (!arguments.isEmpty()) {
        const QString name = UpperCaseStr(arguments.first());
        if (isFile(name)) {
            mainWindow->ReadaFile(name);
            opened = true;
        }
    }
    if (!opened && FormikMode)
        mainWindow->Open1Click();

    return QApplication::exec();
}

}  // namespace kvl
