#include "platform/metafile/Metafile.h"

#include "platform/metafile/MetafilePlayer.h"
#include "platform/metafile/MetafileRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kvl {
namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr int64_t kPlaceableSize = 22;
constexpr int64_t kHeaderSize = 18;
// A metafile without a placeable header draws in screen pixels.
constexpr double kPlainUnitsPerInch = 96;

// The size in pixels at dpi of a frame in units per inch, within the
// bounds.
MetafileResult SizeAt(const QSizeF& frame, double unitsPerInch, double dpi, QSize& size)
{
    if (!(dpi > 0) || !(unitsPerInch > 0))
        return MetafileResult::Damaged;
    const double width = frame.width() / unitsPerInch * dpi;
    const double height = frame.height() / unitsPerInch * dpi;
    if (width > PictureLimits::MaxSide || height > PictureLimits::MaxSide)
        return MetafileResult::TooLarge;
    size = QSize(std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height))));
    if (int64_t(size.width()) * size.height() > PictureLimits::MaxPixels)
        return MetafileResult::TooLarge;
    return MetafileResult::Ok;
}

}  // namespace

bool ReadPlaceableHeader(const QByteArray& bytes, PlaceableHeader& header)
{
    if (bytes.size() < kPlaceableSize || wmf::Dword(bytes.constData()) != kPlaceableKey)
        return false;
    const char* at = bytes.constData();
    // The header's checksum is not checked: files with a wrong one abound,
    // and nothing below depends on it.
    header.left = int16_t(wmf::Word(at + 6));
    header.top = int16_t(wmf::Word(at + 8));
    header.right = int16_t(wmf::Word(at + 10));
    header.bottom = int16_t(wmf::Word(at + 12));
    header.unitsPerInch = wmf::Word(at + 14);
    return header.unitsPerInch > 0 && header.right != header.left
           && header.bottom != header.top;
}

MetafileResult PlaceablePictureSize(const QByteArray& head, double dpi, QSize& size)
{
    PlaceableHeader header;
    if (!ReadPlaceableHeader(head, header))
        return MetafileResult::Damaged;
    return SizeAt(QSizeF(std::abs(header.right - header.left), std::abs(header.bottom - header.top)),
                  header.unitsPerInch, dpi, size);
}

MetafileResult Metafile::Load(const QByteArray& bytes)
{
    *this = Metafile();
    if (bytes.size() > MetafileLimits::MaxBytes)
        return MetafileResult::TooLarge;
    int64_t at = 0;
    PlaceableHeader placeable;
    const bool hasPlaceable = ReadPlaceableHeader(bytes, placeable);
    if (hasPlaceable)
        at = kPlaceableSize;
    else if (bytes.size() >= 4 && wmf::Dword(bytes.constData()) == kPlaceableKey)
        return MetafileResult::Damaged;  // a placeable header with an empty frame
    // The standard header: memory or disk metafile, nine words long.
    if (bytes.size() < at + kHeaderSize)
        return MetafileResult::Damaged;
    const char* header = bytes.constData() + at;
    const uint16_t type = wmf::Word(header);
    if ((type != 1 && type != 2) || wmf::Word(header + 2) != 9)
        return MetafileResult::Damaged;
    // A file shorter than its header says was cut short.
    if (int64_t(wmf::Dword(header + 6)) > (bytes.size() - at) / 2)
        return MetafileResult::Damaged;
    const int objects = wmf::Word(header + 10);
    const int64_t first = at + kHeaderSize;

    // Every record must lie within the file; a file without a placeable
    // header takes its frame from its first window origin and extent.
    wmf::RecordWalker walker(bytes, first);
    wmf::Record record;
    int64_t records = 0;
    QPointF origin;
    QPointF extent;
    while (walker.next(record)) {
        if (++records > MetafileLimits::MaxRecords)
            return MetafileResult::TooLarge;
        if (hasPlaceable || !record.has(2))
            continue;
        if (record.function == wmf::SetWindowOrg && origin.isNull())
            origin = QPointF(record.s(1), record.s(0));
        else if (record.function == wmf::SetWindowExt && extent.isNull())
            extent = QPointF(record.s(1), record.s(0));
    }
    if (walker.damaged)
        return MetafileResult::Damaged;
    if (hasPlaceable) {
        Frame_ = QRectF(QPointF(placeable.left, placeable.top),
                        QPointF(placeable.right, placeable.bottom))
                     .normalized();
        UnitsPerInch_ = placeable.unitsPerInch;
    } else {
        if (extent.x() == 0 || extent.y() == 0)
            return MetafileResult::Damaged;
        Frame_ = QRectF(origin, origin + extent).normalized();
        UnitsPerInch_ = kPlainUnitsPerInch;
    }
    Bytes_ = bytes;
    FirstRecord_ = first;
    Objects_ = objects;
    return MetafileResult::Ok;
}

MetafileResult Metafile::PictureSize(double dpi, QSize& size) const
{
    if (IsNull())
        return MetafileResult::Damaged;
    return SizeAt(Frame_.size(), UnitsPerInch_, dpi, size);
}

MetafileResult Metafile::Draw(QPainter& painter, const QRectF& target) const
{
    if (IsNull())
        return MetafileResult::Damaged;
    if (target.isEmpty())
        return MetafileResult::Ok;
    wmf::Player player(Bytes_, FirstRecord_, Objects_, Frame_, UnitsPerInch_);
    return player.play(painter, target) ? MetafileResult::Ok : MetafileResult::TooLarge;
}

}  // namespace kvl
