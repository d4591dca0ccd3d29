#pragma once

// The metafile's records as the player reads them: little-endian words and
// double words at checked positions. Only Metafile.cpp and the player use
// this header.

#include <QByteArray>

#include <cstdint>

namespace kvl::wmf {

inline uint16_t Word(const char* at)
{
    return uint16_t(uint8_t(at[0]) | (uint8_t(at[1]) << 8));
}

inline uint32_t Dword(const char* at)
{
    return uint32_t(Word(at)) | (uint32_t(Word(at + 2)) << 16);
}

// One record: its function and its parameter words. Parameters past the
// record's end read as absent; every reader asks has() first.
struct Record {
    uint16_t function = 0;
    const char* params = nullptr;
    int64_t count = 0;  // parameter words

    bool has(int64_t words) const { return words >= 0 && words <= count; }
    int16_t s(int64_t i) const { return int16_t(Word(params + 2 * i)); }
    uint16_t u(int64_t i) const { return Word(params + 2 * i); }
    uint32_t d(int64_t i) const { return Dword(params + 2 * i); }
    // The parameter bytes from word i to the record's end.
    const char* bytesFrom(int64_t i) const { return params + 2 * i; }
    int64_t bytesLeft(int64_t i) const { return 2 * (count - i); }
};

// Walks the records of a checked file from the first record to the end of
// the file or the closing record.
class RecordWalker {
public:
    RecordWalker(const QByteArray& bytes, int64_t first) : bytes_(bytes), at_(first) {}
    // The next record; false at the end, or at a record that does not fit
    // in the file (damaged is set then).
    bool next(Record& record)
    {
        const int64_t size = bytes_.size();
        if (at_ + 6 > size)
            return false;
        const char* base = bytes_.constData() + at_;
        const int64_t words = Dword(base);
        record.function = Word(base + 4);
        if (words < 3 || words > (size - at_) / 2) {
            damaged = true;
            return false;
        }
        if (record.function == 0)
            return false;
        record.params = base + 6;
        record.count = words - 3;
        at_ += 2 * words;
        return true;
    }
    bool damaged = false;

private:
    const QByteArray& bytes_;
    int64_t at_;
};

// Record functions.
enum Function : uint16_t {
    SaveDc = 0x001E,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetPolyFillMode = 0x0106,
    RestoreDc = 0x0127,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    DeleteObject = 0x01F0,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SetViewportOrg = 0x020D,
    SetViewportExt = 0x020E,
    OffsetWindowOrg = 0x020F,
    OffsetViewportOrg = 0x0211,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    Polygon = 0x0324,
    Polyline = 0x0325,
    ScaleWindowExt = 0x0410,
    ScaleViewportExt = 0x0412,
    Ellipse = 0x0418,
    Rectangle = 0x041B,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    RoundRect = 0x061C,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0A32,
    DibStretchBlt = 0x0B41,
    StretchDib = 0x0F43,
    // Objects: each takes a place in the object table.
    CreatePalette = 0x00F7,
    DibCreatePatternBrush = 0x0142,
    CreatePatternBrush = 0x01F9,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    CreateRegion = 0x06FF,
};

}  // namespace kvl::wmf
