#pragma once

// The metafile player: the device context that the records change (mapping,
// selected pen, brush and font, colours and modes, saved states), the object
// table, and the drawing of each record onto a QPainter.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <set>
#include <vector>

class QPainter;

namespace kvl::wmf {

struct Record;

struct PenDef {
    uint16_t style = 0;  // solid
    int width = 0;       // logical units; 0 is one pixel of the output
    QColor colour = Qt::black;
};

struct BrushDef {
    uint16_t style = 0;  // solid
    QColor colour = Qt::white;
    uint16_t hatch = 0;
};

struct FontDef {
    int height = 0;  // logical units: below 0 the character height, above it the cell's
    int escapement = 0;  // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint8_t charset = 0;
    QString face;
};

// One place of the object table.
struct Object {
    enum Kind { Empty, Pen, Brush, Font, Other };
    Kind kind = Empty;
    PenDef pen;
    BrushDef brush;
    FontDef font;
};

// The state that SaveDC keeps and RestoreDC brings back.
struct DeviceContext {
    int mapMode = 8;  // anisotropic: the window maps onto the frame
    // Origins and extents as the Windows platform keeps them: 32-bit
    // integers, extents never zero.
    int32_t winOrgX = 0;
    int32_t winOrgY = 0;
    int32_t winExtX = 1;
    int32_t winExtY = 1;
    int32_t vpOrgX = 0;
    int32_t vpOrgY = 0;
    int32_t vpExtX = 1;
    int32_t vpExtY = 1;
    PenDef pen;
    BrushDef brush;
    FontDef font;
    QColor text = Qt::black;
    QColor background = Qt::white;
    bool opaque = true;
    uint16_t align = 0;
    bool winding = false;
    QPointF position;  // logical
};

class Player {
public:
    Player(const QByteArray& bytes, int64_t firstRecord, int objects, const QRectF& frame,
           double unitsPerInch);
    // Plays every record onto the painter, the frame stretched into target;
    // false when the work budget ran out.
    bool play(QPainter& painter, const QRectF& target);

private:
    void dispatch(const Record& r);
    // Mapping from logical units to the frame's device units.
    QPointF scale() const;
    QPointF map(double x, double y) const;
    QRectF mapRect(int left, int top, int right, int bottom) const;
    // Work: false once the budget is spent.
    bool spend(int64_t units);
    // Pixels of the picture on the screen that a rectangle of device units
    // covers within the frame.
    double seenPixels(const QRectF& device) const;
    bool spendArea(const QRectF& device, double perPixel = 1);
    bool spendFill(const QRectF& device, int64_t edges);
    double fillCost() const;  // per pixel, for the selected brush
    // The selected pen's width in device units when it is wider than a
    // pixel of the picture and drawn solid, else 0.
    double wideWidth() const;
    // The pen around a shape whose outline lies within device.
    bool spendOutline(const QRectF& device);
    // The pen along the points (closed: back to the first).
    bool spendLine(const QPolygonF& points, bool closed = false);

    void setPen();
    void setBrush();
    void createObject(const Object& object);
    void select(int index);
    void restore(int which);

    void shape(const Record& r);
    void arcShape(const Record& r);
    void poly(const Record& r);
    void polyPolygon(const Record& r);
    void text(QPointF logical, const QByteArray& bytes, const Record* dx, int64_t dxAt,
              uint16_t options, const QRectF* box);
    void textOut(const Record& r);
    void extTextOut(const Record& r);
    void bitmap(const Record& r);

    const QByteArray& bytes_;
    int64_t first_;
    int maxObjects_;
    QRectF frame_;
    double unitsPerInch_;
    // Pixels at 96 per inch for one device unit: work is counted on the
    // picture as the screen shows it, the same on paper.
    double pixelsPerUnit_;

    QPainter* painter_ = nullptr;
    QTransform base_;            // the painter's own transform
    QTransform deviceToTarget_;  // device units onto the target rectangle
    QTransform toTarget_;        // both
    QRectF safe_;           // device coordinates handed to the painter stay within it
    DeviceContext dc_;
    std::vector<DeviceContext> saved_;
    std::vector<Object> objects_;
    std::set<int> free_;  // places of deleted objects
    int64_t work_ = 0;
    bool spent_ = false;
};

// A device-independent bitmap as a metafile record holds it: its header,
// colour table and bits. ReadDib checks every size of it against the bytes
// it lies in (false when it is damaged, compressed in a way not read here,
// or asks for more pixels than its bytes can describe); DecodeDib then makes
// the image (null when the bits are bad).
struct DibLayout {
    // A height below 0: the rows run top down.
    int64_t width = 0;
    int64_t height = 0;
    int64_t bitsAt = 0;             // offset of the bits from the header
};
bool ReadDib(const char* data, int64_t size, DibLayout& layout);
QImage DecodeDib(const char* data, int64_t size, const DibLayout& layout);

}  // namespace kvl::wmf
