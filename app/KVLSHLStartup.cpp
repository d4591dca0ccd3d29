#include "shell/AboutBox.h"
#include "app/KVLSHL.h"
#include "shell/logic/Globals.h"
#include "shell/logic/StartupPaths.h"

#include "platform/Dialogs.h"
#include "platform/PathResolver.h"

#include <QApplication>
#include <QCursor>
#include <QDir>

namespace kvl {

int RunShell(const QString& programPath, const QStringList& arguments)
{
    // Creating the main window moves to the program directory; a relative
    // name on the command line counts from where the program was started.
    const QString startDir = currentDirectory();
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

    // The command-line file, found whatever the case of its letters and
    // opened under its real name: relative to the start directory, else to
    // the program directory.
    const bool opened =
        !arguments.isEmpty() && mainWindow->OpenCommandLineFile(arguments.first(), startDir);
    if (!opened && FormikMode)
        mainWindow->Open1Click();

    return QApplication::exec();
}

}  // namespace kvl
