#pragma once

// Reading big files in place. Faulting in millions of small pages one by one
// costs more here than the parsing or decoding that reads them, so a mapped
// file brings its pages in at once, and big buffers ask for huge pages.

#include <cstddef>

class QFile;

namespace kvl {

// A read-only private mapping of a whole open file, its pages brought in at
// once; data() is null when the file is empty or cannot be mapped (readers
// then fall back to reading it).
class MappedFile {
public:
    explicit MappedFile(QFile& file);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    const char* data() const { return data_; }
    size_t size() const { return size_; }

private:
    const char* data_ = nullptr;
    size_t size_ = 0;
};

// Asks for huge pages for the whole 2 MB pages within [data, data + bytes),
// before the buffer is first written.
void AdviseHugePages(void* data, size_t bytes);

}  // namespace kvl
