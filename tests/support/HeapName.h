#pragma once

// Which heap the calling program runs on, for benchmarks to print beside
// their figures: the shell takes jemalloc in huge pages where it was built
// with it, the C library's heap otherwise.

#include <dlfcn.h>

#include <cstddef>
#include <string>

namespace kvltest {

inline std::string HeapName()
{
    using Mallctl = int (*)(const char*, void*, size_t*, void*, size_t);
    const auto mallctl = reinterpret_cast<Mallctl>(dlsym(RTLD_DEFAULT, "mallctl"));
    if (!mallctl)
        return "the C library's heap";
    const char* thp = nullptr;
    size_t size = sizeof thp;
    if (mallctl("opt.thp", &thp, &size, nullptr, 0) != 0 || !thp)
        return "jemalloc";
    return std::string("jemalloc, huge pages ") + thp;
}

}  // namespace kvltest
