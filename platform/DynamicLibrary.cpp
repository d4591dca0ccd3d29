#include "platform/DynamicLibrary.h"

#include "platform/FileKind.h"
#include "platform/PathResolver.h"


#include <dlfcn.h>

namespace kvl {

bool DynamicLibrary::load(const QString& absolutePath)
{
    unload();
    error_.clear();
    // dlopen searches the library path for a name without a slash and counts
    // a relative name from wherever the process happens to be: only an
    // absolute path names one file. A "\" in a directory that exists is a
    // plain character; the resolver reads it as a separator only otherwise.
    if (!absolutePath.startsWith(QLatin1Char('/')) && !absolutePath.startsWith(QLatin1Char('\\'))) {
        error_ = QStringLiteral("%1: not an absolute path").arg(absolutePath);
        return false;
    }
    const QString path = resolvePath(absolutePath);
    // dlopen would open a FIFO of that name and wait for a writer.
    if (existsButNotRegular(path)) {
        error_ = notRegularFileText(path);
        return false;
    }
    handle_ = dlopen(encodeFileName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* text = dlerror();
        error_ = text ? QString::fromLocal8Bit(text)
                      : QStringLiteral("%1: cannot be loaded").arg(path);
        return false;
    }
    return true;
}

void* DynamicLibrary::symbol(const char* name)
{
    if (!handle_) {
        error_ = QStringLiteral("no library is loaded");
        return nullptr;
    }
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address) {
        const char* text = dlerror();
        error_ = text ? QString::fromLocal8Bit(text)
                      : QStringLiteral("%1: not found").arg(QLatin1String(name));
    }
    return address;
}

void DynamicLibrary::unload()
{
    if (handle_) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

}  // namespace kvl
