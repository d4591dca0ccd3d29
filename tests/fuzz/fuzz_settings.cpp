// KVLSHELL.DFT and CNFGKV.KVL as the shell reads them, and written back.

#include "platform/TextFile.h"
#include "shell/logic/SettingsFiles.h"
#include "tests/fuzz/FuzzInput.h"

// Decodes each input as DFT settings, with a glyph test that holds for even-length strings, and
// encodes them back; it then rewrites the input's lines with the CNFG flags read from those same
// lines. Only crashes count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = kvlfuzz::Bytes(data, size);
    kvl::TDftSettings settings{};
    kvl::decodeDft(bytes, settings, [](const QString& glyph) { return glyph.size() % 2 == 0; });
    QByteArray out;
    kvl::encodeDft(settings, out);
    const QList<QByteArray> lines = kvl::splitLines(bytes);
    kvl::rewriteCnfgLines(lines, kvl::cnfgFlagsFromLines(lines));
    return 0;
}
