// A metafile read and, when it reads, played onto a picture of at most 256
// pixels a side (the work budget counts the picture at its own size). An
// input whose last byte is 7 (past the closing record, where the player
// reads nothing: about one in eight of the fuzzer's, and the seeds named
// real-size-*) is also shown as the programs show it: written as a .WMF file
// and loaded by the picture loader, at its real size up to the bounds.

#include "platform/Picture.h"
#include "platform/metafile/Metafile.h"
#include "tests/fuzz/FuzzInput.h"

#include <QFile>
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
    const QByteArray bytes = kvlfuzz::Bytes(data, size);
    if (size > 0 && (data[size - 1] & 7) == 7) {
        static const QString path = kvlfuzz::WorkDir() + QStringLiteral("/picture.WMF");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(bytes) == qint64(size)) {
            file.close();
            kvl::PictureFile picture;
            kvl::LoadPictureFile(path, 96, picture);
        }
    }
    kvl::Metafile metafile;
    QSize picture;
    if (metafile.Load(bytes) != kvl::MetafileResult::Ok
        || metafile.PictureSize(96, picture) != kvl::MetafileResult::Ok)
        return 0;
    QImage image(picture.boundedTo(QSize(256, 256)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    metafile.Draw(painter, QRectF(image.rect()));
    return 0;
}
