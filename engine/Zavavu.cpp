// The entry routine of ZAVAVU.DLL. The runner binds it by the name "KORVAL"
// and calls it with the addresses of six buffers that it owns.

#include "engine/Simulation.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
