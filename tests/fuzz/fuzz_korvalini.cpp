// The runner's KORVAL.INI, and err.txt looked up for an error number: the
// input holds KORVAL.INI, then after a zero byte err.txt.

#include "runner/logic/EngineCalls.h"
#include "runner/logic/RunnerStartup.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto [ini, err] = kvlfuzz::SplitAtZero(kvlfuzz::Bytes(data, size));
    korval::ReadKorvalIni(kvlfuzz::WriteInput(QStringLiteral("KORVAL.INI"), ini));
    const QString errPath = kvlfuzz::WriteInput(QStringLiteral("err.txt"), err);
    for (const int n : {1, 4, 1003, size > 0 ? int(data[0]) : 0})
        korval::EngineErrorText(n, errPath);
    return 0;
}
