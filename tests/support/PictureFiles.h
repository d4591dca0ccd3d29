#pragma once

// Pictures that the picture tests write: bitmaps of any size (sparse when
// large, so that a bitmap of 2.7 GB takes no room on the disk), and the
// hostile pictures that every road of the picture loader is tried with.

#include "tests/support/TestFiles.h"
#include "tests/support/WmfFixture.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <ctime>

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

// The processor time this process has taken since the timer was made, in
// milliseconds: what a picture costs to show or refuse, whatever else a busy
// machine runs beside the test.
class CpuTimer {
public:
    CpuTimer() : start_(Now()) {}
    int64_t elapsed() const { return (Now() - start_) / 1'000'000; }

private:
    static int64_t Now()
    {
        timespec t {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }
    int64_t start_;
};

}  // namespace kvltest
