// KVLSHELL.FNL, the recent-file list: its lines as the shell reads them.

#include "platform/TextFile.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A list that cannot be read ends the run before any line is converted.
    QList<QByteArray> lines;
    if (!kvl::readTextLines(kvlfuzz::WriteInput(QStringLiteral("KVLSHELL.FNL"),
                                                kvlfuzz::Bytes(data, size)),
                            lines))
        return 0;
    QStringList names;
    for (const QByteArray& line : lines)
        names.append(kvl::fromLatin1Bytes(line));
    QByteArray back;
    // Every name goes back through the checked Latin-1 conversion into the same buffer.
    for (const QString& name : names)
        kvl::toLatin1Checked(name, back);
    return 0;
}
