// Device-independent bitmaps inside metafile records: checked here, decoded
// by Qt's bitmap reader behind a file header made for them.

#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafilePlayer.h"
#include "platform/metafile/MetafileRecords.h"

#include <QImage>

#include <cstdlib>

namespace kvl::wmf {
namespace {

constexpr int64_t kCoreHeader = 12;
constexpr int64_t kInfoHeader = 40;
constexpr int64_t kLargestHeader = 124;
// Run-length bitmaps may describe many pixels with few bytes, but not more
// than this many per byte (a run of 255 in two bytes, and some room for
// skips), nor more than this many in all when their bytes are few.
constexpr int64_t kRunPixelsPerByte = 256;
constexpr int64_t kSmallBitmap = int64_t(1) << 20;

// The bitmap file header that the reader wants in front of the bitmap.
QByteArray FileHeader(int64_t size, int64_t bitsAt)
{
    QByteArray header("BM");
    const auto dword = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header += char((v >> (8 * i)) & 0xff);
    };
    dword(uint32_t(14 + size));
    dword(0);
    dword(uint32_t(14 + bitsAt));
    return header;
}

}  // namespace

bool ReadDib(const char* data, int64_t size, DibLayout& layout)
{
    if (size < kCoreHeader)
        return false;
    const int64_t headerSize = Dword(data);
    int64_t width;
    int64_t height;
    int64_t bits;
    int64_t compression = 0;
    int64_t colours = 0;
    int64_t entry = 4;
    if (headerSize == kCoreHeader) {
        width = Word(data + 4);
        height = Word(data + 6);
        bits = Word(data + 10);
        entry = 3;
    } else if (headerSize >= kInfoHeader && headerSize <= kLargestHeader && headerSize <= size) {
        width = int32_t(Dword(data + 4));
        height = int32_t(Dword(data + 8));
        bits = Word(data + 14);
        compression = Dword(data + 16);
        colours = Dword(data + 32);
    } else {
        return false;
    }
    const int side = PictureLimits::MaxSide;
    if (width < 1 || width > side || height == 0 || std::abs(height) > side)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    // Uncompressed, run lengths of 8 or 4 bits (rows bottom up), or bit
    // fields.
    const bool runs = compression == 1 || compression == 2;
    if (compression > 3 || (compression == 1 && bits != 8) || (compression == 2 && bits != 4)
        || (compression == 3 && bits != 16 && bits != 32) || (runs && height < 0))
        return false;
    if (colours == 0 && bits <= 8)
        colours = int64_t(1) << bits;
    if (colours > 256 && bits <= 8)
        return false;
    const int64_t masks = headerSize == kInfoHeader && compression == 3 ? 12 : 0;
    const int64_t bitsAt = headerSize + masks + colours * entry;
    if (bitsAt > size)
        return false;
    const int64_t available = size - bitsAt;
    const int64_t pixels = width * std::abs(height);
    if (runs) {
        if (available < 2 || pixels > std::max(kSmallBitmap, kRunPixelsPerByte * available))
            return false;
    } else {
        const int64_t stride = (width * bits + 31) / 32 * 4;
        if (stride * std::abs(height) > available)
            return false;
    }
    layout.width = width;
    layout.height = height;
    layout.bitsAt = bitsAt;
    return true;
}

QImage DecodeDib(const char* data, int64_t size, const DibLayout& layout)
{
    QByteArray file = FileHeader(size, layout.bitsAt);
    file.append(data, qsizetype(size));
    QImage image;
    if (!image.loadFromData(file, "BMP")
        || image.width() != layout.width || image.height() != std::abs(layout.height))
        return QImage();
    return image;
}

}  // namespace kvl::wmf
