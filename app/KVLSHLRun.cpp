// The KORVAL and Utilities menus: runs (app/DeckRun.h does them) and the
// outside programs that start without waiting.

#include "app/KVLSHL.h"
#include "app/DeckRun.h"
#include "shell/EditorU.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"

#include "platform/Dialogs.h"
#include "platform/PathResolver.h"
#include "platform/Process.h"
#include "platform/TextFile.h"

#include <QDir>

namespace kvl {

bool TKVLSHELLFORM::RunProgramOK(const QString& commandLine, QString* failure)
{
    // Qualified with kvl:: because the unqualified name inside the member would find this member
    // itself and recurse.
    return kvl::RunProgramOK(commandLine, failure);
}

void TKVLSHELLFORM::Calculate1Click()
{
    // The active child is passed on as it is, and may be null when no window is open.
    Runs->Calculate(ActiveChild());
    UpdateMenu();
}


void TKVLSHELLFORM::StartUtility(int directory, const QString& program, const QString& name)
{
    const QString previousDir = currentDirectory();
    // A reference into the settings: a directory chosen in the dialog is stored back, so later
    // starts of this utility do not ask again. Cancel returns before the working directory
    // changes.
    QString& dir = DirectorySettings.Directories[directory];
    if (!isDirectory(dir)) {
        const std::optional<QString> chosen =
            dialogs().chooseDirectory(QStringLiteral("Select Directory"), QString());
        if (!chosen)
            return;
        dir = *chosen;
    }
    const QString resolvedDir = resolvePath(dir);
    // The working directory moves to the utility's directory only for the start. It is restored
    // last, after UpdateMenu, whether or not the start succeeded.
    changeDirectory(resolvedDir);
    // The program starts by its path, with no command line to split.
    const int result = startProgram(JoinPath(dir, program), {}, resolvedDir);
    if (!startSucceeded(result))
        ShowKindMessage(QStringLiteral("Error ") + QString::number(result)
                            + QStringLiteral(" encountered while trying to call ") + name,
                        mkError, true);
    UpdateMenu();
    changeDirectory(previousDir);
}

void TKVLSHELLFORM::DORVIK1Click()
{
    // Directory slot 1 serves both programs; UseMoltera picks which one starts.
    if (UseMoltera)
        StartUtility(1, QStringLiteral("MOLTERA.exe"), QStringLiteral("MOLTERA"));
    else
        StartUtility(1, QStringLiteral("DORVIK40.exe"), QStringLiteral("DORVIK"));
}

void TKVLSHELLFORM::ZELMOR1Click()
{
    StartUtility(2, QStringLiteral("ZELMOR.exe"), QStringLiteral("ZELMOR"));
}

void TKVLSHELLFORM::VORLIX1Click()
{
    StartUtility(3, QStringLiteral("VORLIX.exe"), QStringLiteral("VORLIX"));
}

void TKVLSHELLFORM::WAXEL1Click()
{
    StartUtility(4, QStringLiteral("WAXEL.exe"), QStringLiteral("WAXEL"));
}

void TKVLSHELLFORM::DEBUG1Click()
{
    StartUtility(5, QStringLiteral("SHEDRA.exe"), QStringLiteral("TABRIX"));
}

void TKVLSHELLFORM::StartCommand(const QStringList& args, const QString& failure)
{
    // An empty command line is reported as StartFileNotFound without starting anything. Otherwise
    // the first word is the program and the rest are its arguments, and a failure is shown as
    // "Error" with its code, followed by the caller's text.
    const int result = args.isEmpty() ? StartFileNotFound
                                      : startProgram(args.first(), args.mid(1));
    if (!startSucceeded(result))
        ShowKindMessage(QStringLiteral("Error ") + QString::number(result) + failure,
                        mkError, true);
    UpdateMenu();
}

void TKVLSHELLFORM::CompileModule1Click()
{
    TEditForm* editor = qobject_cast<TEditForm*>(ActiveChild());
    // Only an editor window can be compiled; any other active window, or none, does nothing.
    if (!editor)
        return;
    // The source file is one argument after the compile command's own.
    const QString file = editor->FileName();
    StartCommand(splitCommandLine(Commands[0]) << file,
                 QStringLiteral(" encountered while trying to compile ") + file);
}

void TKVLSHELLFORM::RebuildKORVAL1Click()
{
    StartCommand(splitCommandLine(Commands[1]),
                 QStringLiteral(" encountered while trying to execute ") + Commands[1]);
}

void TKVLSHELLFORM::ExecuteCommand1Click()
{
    // In FORMIK mode the user command is asked for each time, prefilled with the last one. The
    // typed text, cut to ShortStringCapacity, is stored before it runs, and Cancel runs nothing.
    // Otherwise the stored command runs as it is.
    if (FormikMode) {
        const std::optional<QString> typed = dialogs().inputBox(
            QStringLiteral("User Command"), QStringLiteral("Execute User Command"), Commands[2]);
        if (!typed)
            return;
        Commands[2] = typed->left(ShortStringCapacity);
    }
    StartCommand(splitCommandLine(Commands[2]),
                 QStringLiteral(" encountered while trying to execute ") + Commands[2]);
}

void TKVLSHELLFORM::WebSiteClick()
{
    // The desktop's handler for web addresses stands in for the browser
    // registered on the Windows platform; a failure is not reported.
    openUrl(WebSiteAddress);
}

}  // namespace kvl
