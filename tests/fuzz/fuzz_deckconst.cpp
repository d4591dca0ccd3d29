// The constants of a deck, as the New Table dialog offers them.

#include "shell/tables/logic/DeckConst.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvl::ReadDeckConstants(
        kvlfuzz::WriteInput(QStringLiteral("D.DCK"), kvlfuzz::Bytes(data, size)));
    if (kvl::DeckConstants)
        for (const kvl::TConstantEntry& entry : *kvl::DeckConstants)
            kvl::FindParInfo(entry.Name, *kvl::DeckConstants);
    return 0;
}
