// KORVAL.exe: runs a deck through the engine library ZAVAVU.DLL.

#include "platform/Dialogs.h"
#include "platform/PathResolver.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "runner/Korval.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <new>

int main(int argc, char* argv[])
{
    // A file-size limit makes a write beyond it fail ("File too large"), and
    // the engine reports that file; the signal sent with it would end the
    // runner without a word, its outputs cut.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    // The windows the runner leaves open end the runner only through
    // ExitProgram, never by being the last one closed.
    app.setQuitOnLastWindowClosed(false);
    kvl::QtDialogs qtDialogs;
    kvl::installDialogsFromEnvironment(&qtDialogs);

    // The program path as started, made absolute without resolving links,
    // so that the own-name check sees the name the runner was started under.
    const QString started = QFile::decodeName(argv[0]);
    const QString programPath = started.contains(QLatin1Char('/'))
                                    ? QDir::cleanPath(QFileInfo(started).absoluteFilePath())
                                    : QCoreApplication::applicationFilePath();
    // Names are the bytes of the command line, decoded without loss (Qt's
    // own decoding turns bytes that are not UTF-8 into a name of nothing).
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(kvl::decodeFileName(QByteArray(argv[i])));

    korval::KorvalRunner runner;
    if (!runner.Run(programPath, arguments)) {
        // The windows left open catch what their commands cannot hold; this
        // is the last resort, so that the engine still gets its final call.
        try {
            app.exec();
        } catch (const std::bad_alloc&) {
            runner.MemoryFailure(QStringLiteral("what the plotter was asked to do"));
        }
    }
    const int code = runner.ExitCode();
    kvl::setDialogs(nullptr);
    return code;
}
