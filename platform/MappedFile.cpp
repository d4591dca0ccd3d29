#include "platform/MappedFile.h"

#include <QFile>

#include <cstdint>

#include <sys/mman.h>

namespace kvl {

MappedFile::MappedFile(QFile& file)
{
    const qint64 size = file.size();
    if (size <= 0 || file.handle() < 0)
        return;
    void* p = mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.handle(), 0);
    if (p == MAP_FAILED)
        return;
    data_ = static_cast<const char*>(p);
    size_ = size_t(size);
}

MappedFile::~MappedFile()
{
    if (data_)
        munmap(const_cast<char*>(data_), size_);
}

void AdviseHugePages(void* data, size_t bytes)
{
    constexpr uintptr_t Huge = uintptr_t(2) << 20;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(data) + Huge - 1) & ~(Huge - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(Huge - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace kvl
