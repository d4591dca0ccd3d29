#pragma once

// Reading big files whole. Faulting in millions of small pages one by one
// costs more here than the parsing or decoding that reads them, so a file is
// read into a buffer whose pages are brought in at once, and big buffers ask
// for huge pages.

#include <cstddef>

class QFile;

namespace kvl {

// The whole of an open file, read into the program's own memory (its pages
// brought in at once). The file is not kept mapped: a mapping of a file that
// another program shortens (a run rewriting its plot data) kills the reader
// with SIGBUS at the first page past the new end. A file changed while it
// is read gives its old or its new content (readWholeFile); data() is null
// when the file is empty, is not a regular file, cannot be read or kept
// changing, and readers then fall back to reading it from its start.
class MappedFile {
public:
    explicit MappedFile(QFile& file);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    const char* data() const { return data_; }
    size_t size() const { return size_; }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t allocated_ = 0;
};

// Big buffers that a long run fills bit by bit, and big pictures: their
// pages are brought in at once where they are allocated, as faulting them in
// one by one as they are first written costs more than the run's steps.
// Small buffers come from the heap as usual.
//
// hugePages asks for huge pages from 2 MB on, for a file read whole: a few
// hundred thousand faults fewer for a file of a gigabyte. Where the kernel
// makes huge pages on request only (its default), it compacts memory for
// them in the asking thread, which can stall it for tens of milliseconds to
// seconds; a buffer of a few megabytes gains nothing worth that.
void* AllocatePopulated(size_t bytes, bool hugePages = false);
void FreePopulated(void* data, size_t bytes) noexcept;

template <class T>
struct PopulatedAllocator {
    using value_type = T;
    PopulatedAllocator() = default;
    template <class U>
    PopulatedAllocator(const PopulatedAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n) { return static_cast<T*>(AllocatePopulated(n * sizeof(T))); }
    void deallocate(T* data, size_t n) noexcept { FreePopulated(data, n * sizeof(T)); }
    friend bool operator==(const PopulatedAllocator&, const PopulatedAllocator&) { return true; }
    friend bool operator!=(const PopulatedAllocator&, const PopulatedAllocator&) { return false; }
};

// Asks for huge pages for the whole 2 MB pages within [data, data + bytes),
// before the buffer is first written.
void AdviseHugePages(void* data, size_t bytes);

}  // namespace kvl
