#include "platform/AtomicSave.h"

#include "platform/PathResolver.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kvl {

namespace {

SaveStep faultStep = SaveStep::None;
int faultSkips = 0;

// The step at which this save is to fail (None for a real save).
SaveStep takeFault()
{
    if (faultStep == SaveStep::None)
        return SaveStep::None;
    if (faultSkips > 0) {
        --faultSkips;
        return SaveStep::None;
    }
    const SaveStep step = faultStep;
    faultStep = SaveStep::None;
    return step;
}

const QString injectedError = QStringLiteral("No space left on device");

}  // namespace

void injectSaveFault(SaveStep step, int skipSaves)
{
    faultStep = step;
    faultSkips = skipSaves;
}

bool saveFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    const SaveStep fault = takeFault();
    QSaveFile file(resolvePath(path));
    // Never fall back to writing the target in place: that is what loses the
    // old file when the write fails half-way.
    file.setDirectWriteFallback(false);
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason.isEmpty() ? QStringLiteral("the file could not be written") : reason;
        file.cancelWriting();
        return false;
    };
    if (fault == SaveStep::Open || !file.open(QIODevice::WriteOnly))
        return fail(fault == SaveStep::Open ? injectedError : file.errorString());
    if (fault == SaveStep::Write || file.write(bytes) != bytes.size())
        return fail(fault == SaveStep::Write ? injectedError : file.errorString());
    // QSaveFile buffers what it is given and writes it out when it closes
    // inside commit(); a write that fails there (no room on the disk) does
    // not stop the commit from renaming the short file over the target. So
    // the buffer is emptied here, where its failure can still be seen.
    if (fault == SaveStep::Flush || !file.flush() || file.error() != QFileDevice::NoError)
        return fail(fault == SaveStep::Flush ? injectedError : file.errorString());
    // Some file systems find out that the disk is full only when the data
    // goes to the device; commit() syncs too but ignores what the sync says.
    if (::fsync(file.handle()) != 0 && (errno == ENOSPC || errno == EDQUOT || errno == EIO))
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (fault == SaveStep::Commit) {
        file.cancelWriting();
        if (error)
            *error = injectedError;
        return false;
    }
    if (!file.commit()) {
        // commit() removed its temporary file itself.
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace kvl
