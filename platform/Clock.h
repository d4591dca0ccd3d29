#pragma once

// Milliseconds since some fixed moment, wrapping at 2^32 like the tick counter
// the timing code was written for; a test may install its own source.

#include <cstdint>
#include <functional>

namespace kvl {

uint32_t tickCount();
// Installs a tick source for tests; an empty function restores the clock.
void setTickSource(std::function<uint32_t()> source);

}  // namespace kvl
