#include "platform/Picture.h"

#include "platform/FileRead.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <new>

namespace kvl {
namespace {

// The bytes read first: enough for the header of a bitmap or a metafile.
constexpr qint64 kHeadBytes = 64;
constexpr int64_t kBmpCoreHeader = 12;

bool WithinBounds(const QSize& size)
{
    return size.width() <= PictureLimits::MaxSide && size.height() <= PictureLimits::MaxSide
           && int64_t(size.width()) * size.height() <= PictureLimits::MaxPixels;
}

uint32_t Le(const QByteArray& bytes, int at, int count)
{
    uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = (v << 8) | uint8_t(bytes[at + i]);
    return v;
}

// The size a bitmap's header gives. A BMP's is read here: Qt's reader takes
// one over 16 384 x 16 384 pixels for a damaged file, which would hide that
// it is too large. Other kinds tell their size through their reader, which
// reads no more than their header for it. Invalid when the header tells
// nothing.
QSize HeaderSize(QIODevice& device)
{
    const QByteArray head = device.peek(kHeadBytes);
    if (head.startsWith("BM") && head.size() >= 14 + kBmpCoreHeader) {
        if (Le(head, 14, 4) == kBmpCoreHeader)
            return QSize(int(Le(head, 18, 2)), int(Le(head, 20, 2)));
        if (head.size() >= 14 + 16) {
            const int64_t width = int32_t(Le(head, 18, 4));
            const int64_t height = std::abs(int64_t(int32_t(Le(head, 22, 4))));
            // Beyond any bound, but still a size: what matters is that it
            // is too large.
            const int64_t cap = int64_t(PictureLimits::MaxSide) + 1;
            return QSize(int(std::clamp<int64_t>(width, 0, cap)),
                         int(std::clamp<int64_t>(height, 0, cap)));
        }
        return QSize();
    }
    QImageReader reader(&device);
    const QSize size = reader.size();
    device.seek(0);
    return size;
}

// Reads the open file whole, when it is no larger than limit bytes.
PictureResult ReadBytes(QFile& file, int64_t limit, QByteArray& bytes)
{
    if (file.size() > limit)
        return PictureResult::TooLarge;
    QByteArray buffer;
    size_t size = 0;
    int code = 0;
    bool over = false;
    // The file may have grown since its size was asked.
    const detail::ReadOutcome outcome = detail::readOpenFile(
        file.handle(),
        [&](size_t n) -> char* {
            if (int64_t(n) > limit) {
                over = true;
                return nullptr;
            }
            buffer = QByteArray(qsizetype(n), Qt::Uninitialized);
            return buffer.data();
        },
        size, code);
    if (over)
        return PictureResult::TooLarge;
    if (outcome != detail::ReadOutcome::Read)
        return code == ENOMEM ? PictureResult::TooLarge : PictureResult::Unreadable;
    bytes = buffer;
    return PictureResult::Ok;
}

PictureResult LoadBitmap(QFile& file, PictureFile& picture)
{
    const QSize header = HeaderSize(file);
    if (header.isValid() && !WithinBounds(header))
        return PictureResult::TooLarge;
    const PictureResult read = ReadBytes(file, PictureFile::MaxBytes, picture.Bytes);
    if (read != PictureResult::Ok)
        return read;
    // Decoded from the bytes kept, so that the picture shown is the one
    // written back; their header is asked again, as the file may have been
    // replaced in between.
    QBuffer buffer(&picture.Bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize size = HeaderSize(buffer);
    if (size.isValid() && !WithinBounds(size))
        return PictureResult::TooLarge;
    QImageReader reader(&buffer);
    // Every picture within the bounds, at up to 64 bits a pixel.
    reader.setAllocationLimit(int(PictureLimits::MaxPixels * 8 / (1024 * 1024)) + 1);
    if (!reader.read(&picture.Image)) {
        // A header within the bounds, and no memory for its pixels.
        if (size.isValid() && QImage(size, QImage::Format_ARGB32).isNull())
            return PictureResult::TooLarge;
        return PictureResult::Unreadable;
    }
    return WithinBounds(picture.Image.size()) ? PictureResult::Ok : PictureResult::TooLarge;
}

PictureResult LoadMetafile(QFile& file, double dpi, PictureFile& picture)
{
    QSize size;
    if (PlaceablePictureSize(file.peek(kHeadBytes), dpi, size) == MetafileResult::TooLarge)
        return PictureResult::TooLarge;
    const PictureResult read = ReadBytes(file, MetafileLimits::MaxBytes, picture.Bytes);
    if (read != PictureResult::Ok)
        return read;
    MetafileResult result = picture.Vectors.Load(picture.Bytes);
    if (result == MetafileResult::Ok)
        result = picture.Vectors.PictureSize(dpi, size);
    if (result == MetafileResult::Ok) {
        // Shown like a bitmap: drawn once, at the size the file gives.
        picture.Image = QImage(size, QImage::Format_RGB32);
        if (picture.Image.isNull())
            return PictureResult::TooLarge;
        picture.Image.fill(Qt::white);
        QPainter painter(&picture.Image);
        result = picture.Vectors.Draw(painter, QRectF(picture.Image.rect()));
    }
    switch (result) {
    case MetafileResult::Ok: return PictureResult::Ok;
    case MetafileResult::TooLarge: return PictureResult::TooLarge;
    default: return PictureResult::Unreadable;
    }
}

}  // namespace

PictureResult LoadPictureFile(const QString& path, double dpi, PictureFile& picture)
{
    picture = PictureFile();
    PictureResult result = PictureResult::Unreadable;
    try {
        QFile file;
        if (openForReading(file, path)) {
            result = path.endsWith(QLatin1String(".WMF"), Qt::CaseInsensitive)
                         ? LoadMetafile(file, dpi, picture)
                         : LoadBitmap(file, picture);
        }
    } catch (const std::bad_alloc&) {
        result = PictureResult::TooLarge;
    }
    if (result != PictureResult::Ok)
        picture = PictureFile();
    return result;
}

QString PictureMessage(PictureResult result, const QString& name)
{
    return QStringLiteral("The picture ") + name
           + (result == PictureResult::TooLarge ? QStringLiteral(" is too large to be shown.")
                                                : QStringLiteral(" could not be read."));
}

}  // namespace kvl
