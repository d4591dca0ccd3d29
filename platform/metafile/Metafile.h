#pragma once

// Windows metafiles (.WMF) on Linux: libwmf plays the metafile to SVG in
// memory, and Qt SVG draws that on screen and on paper. The file's own bytes
// are kept, so that writing the picture back gives the same file.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <memory>

class QPainter;
class QRectF;
class QSvgRenderer;

namespace kvl {

class Metafile {
public:
    Metafile();
    ~Metafile();
    Metafile(Metafile&&) noexcept;
    Metafile& operator=(Metafile&&) noexcept;

    // Reads a metafile from its bytes; false when libwmf cannot read or play
    // it (nothing of a former picture is kept then).
    bool Load(const QByteArray& bytes);
    bool IsNull() const { return !renderer_; }
    // The bytes as they were read.
    const QByteArray& Bytes() const { return bytes_; }
    // The picture's size in screen pixels at screenDpi: from the placeable
    // header's rectangle and units per inch, else from the frame libwmf
    // finds.
    QSize Size(double screenDpi) const;
    // Draws the picture as vectors, stretched into target.
    void Draw(QPainter& painter, const QRectF& target) const;
    // The SVG text libwmf made of it.
    const QByteArray& Svg() const { return svg_; }

private:
    QByteArray bytes_;
    QByteArray svg_;
    std::unique_ptr<QSvgRenderer> renderer_;
};

// Plays a metafile to SVG; empty when libwmf cannot read it.
QByteArray MetafileToSvg(const QByteArray& bytes);

// The rectangle and units per inch of a placeable header; false when the
// bytes start with none or it is damaged.
struct PlaceableHeader {
    int left = 0, top = 0, right = 0, bottom = 0;
    int unitsPerInch = 0;
};
bool ReadPlaceableHeader(const QByteArray& bytes, PlaceableHeader& header);

}  // namespace kvl
