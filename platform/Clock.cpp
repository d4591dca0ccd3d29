#include "platform/Clock.h"

#include <chrono>
#include <mutex>

namespace kvl {
namespace {

std::mutex sourceMutex;
std::function<uint32_t()>& source()
{
    static std::function<uint32_t()> s;
    return s;
}

}  // namespace

uint32_t tickCount()
{
    {
        std::lock_guard lock(sourceMutex);
        if (source())
            return source()();
    }
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Wraps like the 32-bit tick counter; differences stay right across a wrap.
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void setTickSource(std::function<uint32_t()> s)
{
    std::lock_guard lock(sourceMutex);
    source() = std::move(s);
}

}  // namespace kvl
