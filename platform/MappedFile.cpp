#include "platform/MappedFile.h"

#include "platform/FileRead.h"

#include <QFile>

#include <cstdint>
#include <new>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvl {

MappedFile::MappedFile(QFile& file)
{
    struct stat st {};
    if (file.handle() < 0 || ::fstat(file.handle(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    size_t size = 0;
    int code = 0;
    const detail::ReadOutcome outcome = detail::readOpenFile(
        file.handle(),
        [this](size_t n) {
            if (data_)
                FreePopulated(data_, allocated_);
            data_ = n > 0 ? static_cast<char*>(AllocatePopulated(n, true)) : nullptr;
            allocated_ = n;
            return data_;
        },
        size, code);
    if (outcome != detail::ReadOutcome::Read || size == 0) {
        if (data_)
            FreePopulated(data_, allocated_);
        data_ = nullptr;
        allocated_ = 0;
        return;
    }
    size_ = size;
}

MappedFile::~MappedFile()
{
    if (data_)
        FreePopulated(data_, allocated_);
}

namespace {

// From this size on a buffer gets pages of its own.
constexpr size_t PopulateFrom = size_t(256) << 10;

// From this size on a buffer also asks for huge pages, on a mapping that
// starts at a huge page's boundary.
constexpr size_t Huge = size_t(2) << 20;

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

void* MapHugeAligned(size_t bytes)
{
    // Mapped with a huge page to spare, then cut to start at its boundary,
    // so that FreePopulated can unmap exactly what it was given.
    const size_t length = bytes + Huge;
    char* base = static_cast<char*>(
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (base == MAP_FAILED)
        return nullptr;
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(base) + Huge - 1) & ~(Huge - 1));
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t used = (bytes + page - 1) / page * page;
    if (aligned > base)
        munmap(base, size_t(aligned - base));
    if (base + length > aligned + used)
        munmap(aligned + used, size_t(base + length - (aligned + used)));
    madvise(aligned, used, MADV_HUGEPAGE);
    // Where the kernel cannot bring the pages in at once, they come huge at
    // the first touch.
    madvise(aligned, used, MADV_POPULATE_WRITE);
    return aligned;
}

}  // namespace

void* AllocatePopulated(size_t bytes, bool hugePages)
{
    if (bytes < PopulateFrom)
        return ::operator new(bytes);
    void* p = hugePages && bytes >= Huge ? MapHugeAligned(bytes) : nullptr;
    if (!p) {
        p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE,
                 -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
    }
    return p;
}

void FreePopulated(void* data, size_t bytes) noexcept
{
    if (bytes < PopulateFrom)
        ::operator delete(data);
    else if (data)
        munmap(data, bytes);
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
