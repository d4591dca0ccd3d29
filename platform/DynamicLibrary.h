#pragma once

// A shared library bound by absolute path (never searched for by name), with
// its routines looked up by name.

#include <QString>

namespace kvl {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary() { unload(); }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads the library at an absolute path (through the resolver); false with
    // errorString() set when the path is relative or the library cannot load.
    bool load(const QString& absolutePath);
    // The address of an exported routine, or nullptr with errorString() set.
    void* symbol(const char* name);
    void unload();
    bool isLoaded() const { return handle_ != nullptr; }
    QString errorString() const { return error_; }

private:
    void* handle_ = nullptr;
    QString error_;
};

}  // namespace kvl
