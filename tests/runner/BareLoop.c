/* The yardstick of the runner's benchmark: the engine library driven by a
   plain loop, as a program without windows would drive it. Arguments: the
   library and the deck; exit code 0 when every call answered 0. */

#include <dlfcn.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef void (*Routine)(int32_t*, double*, double*, char*, char*, char*);

static double settings[1000], values[1000];
static char labels[2000], titles[750], deckName[160];

int main(int argc, char** argv)
{
    if (argc != 3 || strlen(argv[2]) >= sizeof deckName)
        return 2;
    void* library = dlopen(argv[1], RTLD_NOW);
    Routine routine = library ? (Routine)dlsym(library, "KORVAL") : NULL;
    if (!routine)
        return 2;
    strcpy(deckName, argv[2]);
    int32_t status = 0;
    routine(&status, settings, values, labels, titles, deckName);
    if (status != 0)
        return 1;
    /* The runner's step count: (stop - start) / step to the nearest, plus 1. */
    long long steps = llrint((settings[1] - settings[0]) / settings[2]) + 1;
    for (long long k = 0; k < steps; ++k) {
        status = 1;
        routine(&status, settings, values, labels, titles, deckName);
        if (status != 0)
            return 1;
    }
    status = -1;
    routine(&status, settings, values, labels, titles, deckName);
    return status == 0 ? 0 : 1;
}
