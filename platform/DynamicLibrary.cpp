#include "platform/DynamicLibrary.h"

#include "platform/PathResolver.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace kvl {

bool DynamicLibrary::load(const QString& absolutePath)
{
    unload();
    error_.clear();
    QString path = absolutePath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // dlopen searches the library path for a name without a slash and counts
    // a relative name from wherever the process happens to be: only an
    // absolute path names one file.
    if (!QDir::isAbsolutePath(path)) {
        error_ = QStringLiteral("%1: not an absolute path").arg(absolutePath);
        return false;
    }
    path = resolvePath(path);
    handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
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
