// The entry routine of ZAVAVU.DLL. The runner binds it by the name "KORVAL"
// and calls it with the addresses of six buffers that it owns.

#include "engine/Simulation.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

zavavu::Simulation& simulation()
{
    static zavavu::Simulation instance;
    return instance;
}

// With KVL_ENGINE_LOG naming a file, every call leaves one line there:
// status in, status out, working directory.
void logCall(int32_t statusIn, int32_t statusOut)
{
    const char* logPath = std::getenv("KVL_ENGINE_LOG");
    if (!logPath || !*logPath)
        return;
    std::FILE* log = std::fopen(logPath, "ab");
    if (!log)
        return;
    char dir[4096];
    if (!getcwd(dir, sizeof dir))
        dir[0] = '\0';
    std::fprintf(log, "%d %d %s\n", int(statusIn), int(statusOut), dir);
    std::fclose(log);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void KORVAL(int32_t* status, double* settings,
                                                               double* values, char* labels,
                                                               char* titles, char* deckName)
{
    const int32_t statusIn = *status;
    *status = simulation().call(statusIn, settings, values, labels, titles, deckName);
    logCall(statusIn, *status);
}

// What the last error answer was about, for the runner's box: the file and
// the system's reason, zero-terminated and cut to size bytes; empty after a
// successful call. A runner finds it by name and does without it when an
// engine has none.
extern "C" __attribute__((visibility("default"))) void KORVALREASON(char* text, int32_t size)
{
    if (!text || size <= 0)
        return;
    const std::string& reason = simulation().reason();
    const size_t n = std::min(reason.size(), size_t(size) - 1);
    std::memcpy(text, reason.data(), n);
    text[n] = '\0';
}
