// A test engine whose deck says what it answers. Deck line 1:
//   start stop step [init answer [step number with an error, its answer]]
// Every call is logged like the real engine's (KVL_ENGINE_LOG).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

double start;
double stop;
double step;
int initAnswer;
int failingStep;
int failingAnswer;
int steps;

void logCall(int32_t in, int32_t out)
{
    const char* path = std::getenv("KVL_ENGINE_LOG");
    if (!path)
        return;
    if (std::FILE* log = std::fopen(path, "ab")) {
        char dir[4096];
        std::fprintf(log, "%d %d %s\n", int(in), int(out), getcwd(dir, sizeof dir) ? dir : "");
        std::fclose(log);
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void KORVAL(int32_t* status, double* settings,
                                                               double*, char*, char*,
                                                               char* deckName)
{
    const int32_t in = *status;
    if (in == 0) {
        initAnswer = failingStep = failingAnswer = steps = 0;
        std::FILE* deck = std::fopen(deckName, "rb");
        if (!deck || std::fscanf(deck, "%lf %lf %lf %d %d %d", &start, &stop, &step, &initAnswer,
                                 &failingStep, &failingAnswer) < 3)
            initAnswer = 1;
        if (deck)
            std::fclose(deck);
        settings[0] = start;
        settings[1] = stop;
        settings[2] = step;
        *status = initAnswer;
    } else if (in == 1) {
        ++steps;
        *status = steps == failingStep ? failingAnswer : 0;
    } else {
        *status = 0;
    }
    logCall(in, *status);
}
