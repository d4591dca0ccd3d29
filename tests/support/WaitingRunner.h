#pragma once

// A stand-in runner that notes each start in a log and ends only when the
// test lets it go, so that a test can act while the shell waits for a run.

#include "tests/support/TestFiles.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvltest {

class WaitingRunner {
public:
    // The runner as <engineDir>/KORVAL.exe, its log of the decks it was
    // given and the FIFO it waits on, both in workDir. False when they
    // could not be made.
    bool Make(const QString& engineDir, const QString& workDir)
    {
        Log = workDir + QStringLiteral("/runs.log");
        Fifo = workDir + QStringLiteral("/release");
        return ::mkfifo(QFile::encodeName(Fifo).constData(), 0600) == 0
               && WriteFile(engineDir + QStringLiteral("/KORVAL.exe"),
                            "#!/bin/sh\necho \"$1\" >> '" + QFile::encodeName(Log)
                                + "'\nread line < '" + QFile::encodeName(Fifo) + "'\n",
                            true);
    }

    // The decks of the runs started so far, in order.
    QStringList Decks() const
    {
        return QString::fromLocal8Bit(ReadFile(Log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    int Starts() const { return int(Decks().size()); }

    // Lets every runner that waits now end. The FIFO is opened without
    // waiting for a reader, so a release when none waits does nothing.
    void Release() const
    {
        const int fd = ::open(QFile::encodeName(Fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(fd, "\n\n\n", 3);
            ::close(fd);
        }
    }

private:
    QString Log;
    QString Fifo;
};

}  // namespace kvltest
