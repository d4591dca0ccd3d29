// A shared library that exports something, but not the engine's routine.
extern "C" __attribute__((visibility("default"))) int NOT_KORVAL()
{
    return 0;
}
