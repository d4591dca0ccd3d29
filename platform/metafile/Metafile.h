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

// The largest picture shown, bitmap or metafile: so many screen pixels a
// side, and so many pixels in all (200 MB at 32 bits a pixel).
struct PictureLimits {
    static constexpr int MaxSide = 16384;
    static constexpr int64_t MaxPixels = 50'000'000;
};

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
    // The work one drawing may do, in estimated nanoseconds: the picture's
    // own pixels (made, filled and shown), each record, point, character
    // and bitmap pixel, and each pixel that a record paints at the
    // picture's size on the screen, by its fill and by its pen as wide as
    // it is, costs its share. Reached, the drawing stops: a picture of any
    // content is drawn in a bounded time, on the screen and on paper alike
    // (the same files stop in both). Two seconds of estimates leave room
    // for reading the file and showing the picture within about three, on
    // a machine slower than the estimates.
    static constexpr int64_t WorkBudget = 2'000'000'000;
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
// The picture's size in pixels at dpi from the placeable header at the
// start of head (its first 22 bytes are enough), as PictureSize gives it
// for the whole file; Damaged when head starts with none.
MetafileResult PlaceablePictureSize(const QByteArray& head, double dpi, QSize& size);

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
    // units per inch. TooLarge beyond PictureLimits.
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
