#include "shell/AboutBox.h"
#include "shell/KVLSHL.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Startup.h"

#include "platform/Dialogs.h"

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

    // Opening the command-line file, and the FORMIK personality's Open
    // without one, come with the Open command; until it is built, start-up
    // opens nothing.
    Q_UNUSED(arguments);

    return QApplication::exec();
}

}  // namespace kvl
