// A metafile read and, when it reads, played onto a picture of at most 256
// pixels a side (the work budget counts the picture at its own size).

#include "platform/metafile/Metafile.h"
#include "tests/fuzz/FuzzInput.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

// fontconfig keeps its caches for the process's life; its allocations are
// not the player's leaks.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Fonts and painting want an application; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int count = *argc;
    static QGuiApplication app(count, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvl::Metafile metafile;
    QSize picture;
    if (metafile.Load(kvlfuzz::Bytes(data, size)) != kvl::MetafileResult::Ok
        || metafile.PictureSize(96, picture) != kvl::MetafileResult::Ok)
        return 0;
    QImage image(picture.boundedTo(QSize(256, 256)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    metafile.Draw(painter, QRectF(image.rect()));
    return 0;
}
