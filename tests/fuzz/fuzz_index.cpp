// An index file (.IDX) and help text: the index read, the text reflowed and
// its topics taken.

#include "forms/logic/HelpText.h"
#include "forms/logic/IndexFile.h"
#include "platform/TextFile.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = kvlfuzz::Bytes(data, size);
    kvl::TIndexFile index;
    kvl::ReadIndexFile(kvlfuzz::WriteInput(QStringLiteral("F.IDX"), bytes), index);
    const QString text = kvl::ReflowHelpText(kvl::splitLines(bytes));
    for (int n = 0; n <= 3; ++n)
        kvl::HelpTopicText(text, n);
    kvl::HelpTopicText(kvl::fromLatin1Bytes(bytes), size > 0 ? data[0] : 1);
    return 0;
}
