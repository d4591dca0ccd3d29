#pragma once

// Windows metafiles (.WMF), played by our own code straight onto a
// QPainter: a metafile is a list of drawing records with a small table of
// pens, brushes and fonts. Everything the file says about sizes, counts and
// offsets is checked before it is used, and the work a file may cause is
// bounded, so that no file can hang or exhaust the program. The player reads
// only the bytes it is given: it opens no other file and starts nothing.
// The bytes are kept, so that writing the picture back gives the same file.

#include <QByteArray>
#include <QRectF>
#include <QSize>

#include <cstdint>

class QPainter;

namespace kvl {

// What reading or playing a metafile came to.
enum class MetafileResult {
    Ok,
    Damaged,   // not a metafile, or its structure is broken
    TooLarge,  // beyond the bounds below
};

// Bounds on what a metafile may ask for.
struct MetafileLimits {
    // Larger files are not read at all.
    static constexpr int64_t MaxBytes = 64 * 1024 * 1024;
    static constexpr int64_t MaxRecords = 4'000'000;
    // The largest picture shown, in screen pixels a side.
    static constexpr int MaxSide = 16384;
    // The work one drawing may do, in estimated nanoseconds: each record,
    // point, character and bitmap pixel, and each pixel covered at the
    // picture's size on the screen costs its share. Reached, the drawing
    // stops: a picture of any content is drawn in a bounded time, on the
    // screen and on paper alike (the same files stop in both).
    static constexpr int64_t WorkBudget = 3'000'000'000;
};

// The rectangle and units per inch of a placeable header.
struct PlaceableHeader {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int unitsPerInch = 0;
};
// False when the bytes start with no placeable header or its frame is empty.
bool ReadPlaceableHeader(const QByteArray& bytes, PlaceableHeader& header);

class Metafile {
public:
    // Reads the headers and walks the records, checking each record's size
    // against the file. Nothing of a former picture is kept after a failure.
    MetafileResult Load(const QByteArray& bytes);
    bool IsNull() const { return Bytes_.isEmpty(); }
    // The bytes as they were read.
    const QByteArray& Bytes() const { return Bytes_; }
    // The picture's size in pixels at the given pixels per inch: the
    // placeable header's rectangle (else the file's first window) in its
    // units per inch. TooLarge beyond MaxSide pixels a side.
    MetafileResult PictureSize(double dpi, QSize& size) const;
    // Plays the records, the picture's frame stretched into target and
    // nothing drawn outside it. TooLarge when the work budget ran out (the
    // drawing stops there).
    MetafileResult Draw(QPainter& painter, const QRectF& target) const;

private:
    QByteArray Bytes_;
    QRectF Frame_;
    double UnitsPerInch_ = 0;
    int64_t FirstRecord_ = 0;
    int Objects_ = 0;
};

}  // namespace kvl
