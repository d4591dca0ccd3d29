#pragma once

// Pictures that the picture tests write: bitmaps of any size (sparse when
// large, so that a bitmap of 2.7 GB takes no room on the disk), and the
// hostile pictures that every road of the picture loader is tried with.

#include "tests/support/TestFiles.h"
#include "tests/support/WmfFixture.h"

#include <QFile>
#include <QString>

#include <cstdint>

namespace kvltest {

// The file and information headers of a 24-bit bitmap, rows bottom up.
inline QByteArray BitmapHeader(int width, int height)
{
    const int64_t stride = (int64_t(width) * 3 + 3) / 4 * 4;
    return QByteArray("BM") + WmfWriter::Dword(uint32_t(54 + stride * height))
           + WmfWriter::Dword(0) + WmfWriter::Dword(54) + DibHeader(width, height, 24, 0, 0);
}

// A black 24-bit bitmap of width x height pixels: its header, and its
// pixels a hole in the file.
inline bool WriteBitmap(const QString& path, int width, int height)
{
    const int64_t stride = (int64_t(width) * 3 + 3) / 4 * 4;
    return WriteFile(path, BitmapHeader(width, height))
           && QFile::resize(path, 54 + stride * height);
}

// The hostile pictures: each is refused as too large to be shown.
enum class Hostile {
    SparseBitmap,  // 30 000 x 30 000 pixels at 24 bits: 2.7 GB
    FatPen,        // a pen 32 767 units wide, 20 000 rectangles of one unit
    FatPenPies,    // the same pen, 20 000 pies of one unit
    LargePicture,  // 60 bytes asking for 16 384 x 16 384 units at 96 per inch
};

inline QString HostileFileName(Hostile kind)
{
    switch (kind) {
    case Hostile::SparseBitmap: return QStringLiteral("HUGE.BMP");
    case Hostile::FatPen: return QStringLiteral("FATPEN.WMF");
    case Hostile::FatPenPies: return QStringLiteral("FATPIE.WMF");
    case Hostile::LargePicture: return QStringLiteral("LARGE.WMF");
    }
    return QString();
}

inline bool WriteHostile(Hostile kind, const QString& path)
{
    switch (kind) {
    case Hostile::SparseBitmap: return WriteBitmap(path, 30000, 30000);
    case Hostile::FatPen: return WriteFile(path, FatPenMetafile(kRectangle, 20000));
    case Hostile::FatPenPies: return WriteFile(path, FatPenMetafile(kPie, 20000));
    case Hostile::LargePicture: return WriteFile(path, LargePictureMetafile());
    }
    return false;
}

}  // namespace kvltest
