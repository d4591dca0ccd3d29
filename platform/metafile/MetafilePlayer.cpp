#include "platform/metafile/MetafilePlayer.h"

#include "platform/Fonts.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileRecords.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvl::wmf {
namespace {

enum MapMode {
    MmText = 1,
    MmLoMetric,
    MmHiMetric,
    MmLoEnglish,
    MmHiEnglish,
    MmTwips,
    MmIsotropic,
    MmAnisotropic
};

// Saved states kept at most; a file that saves more loses the oldest ones
// it would restore, not the program's memory.
constexpr size_t kMaxSaved = 1024;
// Device coordinates reach the painter at most this far from the target, in
// the painter's units: farther points lie outside any page or screen, and
// the raster engine's fixed-point coordinates end not far beyond.
constexpr double kReach = 4'000'000;
// The widest pen, in the painter's pixels: the painter takes none wider,
// and it covers any picture shown.
constexpr double kMaxPenWidth = 32767;
// The largest font drawn, in the painter's pixels.
constexpr int kMaxFontPixels = 16384;

// What drawing costs, in nanoseconds as the raster engine takes them (a
// pixel covered, at the picture's size on the screen, costs 1): the work
// budget counts these. Each record costs kRecordCost, each one that draws
// kDrawCost more; a filled outline costs each of its edges on each row it
// spans; hatched fills and styled lines cost more per pixel, text far more
// (large glyphs are filled as outlines).
constexpr int64_t kRecordCost = 300;
constexpr int64_t kDrawCost = 1500;
constexpr int64_t kPointCost = 30;
constexpr int64_t kEdgeRowCost = 8;
constexpr double kStyledLinePixelCost = 6;
constexpr int64_t kTextCost = 6000;
constexpr int64_t kCharacterCost = 3000;
constexpr double kTextPixelCost = 32;
constexpr double kHatchPixelCost = 3;
constexpr int64_t kBitmapPixelCost = 10;
// The picture's own pixels: made, filled white, and copied once to be
// shown.
constexpr double kPicturePixelCost = 2;
// A pixel under a pen wider than a pixel of the picture: the pen's outline
// is stroked into a shape of its own and filled, and a short stroke of a
// very wide pen (as wide as the picture) fills the whole picture each time.
constexpr double kWidePenPixelCost = 2;
// Pixels any bitmap in a picture may have (64 MB decoded), and more only in
// a picture that has more.
constexpr int64_t kBitmapPixelAllowance = int64_t(1) << 24;

constexpr uint16_t kEtoOpaque = 0x0002;
constexpr uint16_t kEtoClipped = 0x0004;
constexpr uint16_t kTaUpdateCp = 0x0001;

int32_t Clamp32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

QColor ColorRef(uint16_t redGreen, uint16_t blue)
{
    return QColor(redGreen & 0xff, redGreen >> 8, blue & 0xff);
}

// Text bytes in the font's character set: Latin-1 for the usual ones, the
// platform's code page where the character set names one.
QString DecodeText(const QByteArray& bytes, uint8_t charset)
{
    const char* codec = nullptr;
    switch (charset) {
    case 128: codec = "Shift_JIS"; break;
    case 129: codec = "windows-949"; break;
    case 134: codec = "GBK"; break;
    case 136: codec = "Big5"; break;
    case 161: codec = "windows-1253"; break;
    case 162: codec = "windows-1254"; break;
    case 163: codec = "windows-1258"; break;
    case 177: codec = "windows-1255"; break;
    case 178: codec = "windows-1256"; break;
    case 186: codec = "windows-1257"; break;
    case 204: codec = "windows-1251"; break;
    case 222: codec = "windows-874"; break;
    case 238: codec = "windows-1250"; break;
    default: break;
    }
    if (codec) {
        QStringDecoder decoder(codec);
        if (decoder.isValid()) {
            QString text = decoder.decode(bytes);
            if (!decoder.hasError())
                return text;
        }
    }
    return QString::fromLatin1(bytes);
}

}  // namespace

Player::Player(const QByteArray& bytes, int64_t firstRecord, int objects, const QRectF& frame,
               double unitsPerInch)
    : bytes_(bytes), first_(firstRecord), maxObjects_(objects), frame_(frame),
      unitsPerInch_(unitsPerInch), pixelsPerUnit_(96.0 / unitsPerInch)
{
    // The window is the frame, mapped onto the device's frame: a file that
    // sets no mapping of its own draws in the frame's units.
    dc_.winOrgX = Clamp32(int64_t(frame.left()));
    dc_.winOrgY = Clamp32(int64_t(frame.top()));
    dc_.winExtX = dc_.vpExtX = std::max(1, Clamp32(int64_t(frame.width())));
    dc_.winExtY = dc_.vpExtY = std::max(1, Clamp32(int64_t(frame.height())));
}

bool Player::play(QPainter& painter, const QRectF& target)
{
    painter_ = &painter;
    painter.save();
    base_ = painter.transform();
    const double kx = target.width() / dc_.vpExtX;
    const double ky = target.height() / dc_.vpExtY;
    deviceToTarget_ = QTransform(kx, 0, 0, ky, target.left(), target.top());
    toTarget_ = deviceToTarget_ * base_;
    safe_ = QRectF(QPointF((-kReach - target.left()) / kx, (-kReach - target.top()) / ky),
                   QPointF((kReach - target.left()) / kx, (kReach - target.top()) / ky));
    painter.setClipRect(target, Qt::IntersectClip);
    painter.setTransform(toTarget_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);

    RecordWalker walker(bytes_, first_);
    Record record;
    spendArea(QRectF(QPointF(0, 0), frame_.size()), kPicturePixelCost);
    while (!spent_ && walker.next(record)) {
        if (spend(kRecordCost))
            dispatch(record);
    }
    painter.restore();
    painter_ = nullptr;
    return !spent_;
}

bool Player::spend(int64_t units)
{
    work_ += std::max<int64_t>(units, 0);
    if (work_ > MetafileLimits::WorkBudget)
        spent_ = true;
    return !spent_;
}

double Player::seenPixels(const QRectF& device) const
{
    // What is drawn outside the frame is clipped away at little cost.
    const QRectF seen = device.normalized().intersected(
        QRectF(QPointF(0, 0), frame_.size()));
    return seen.width() * seen.height() * pixelsPerUnit_ * pixelsPerUnit_;
}

bool Player::spendArea(const QRectF& device, double perPixel)
{
    return spend(int64_t(std::min(seenPixels(device) * perPixel, 1e15)));
}

double Player::wideWidth() const
{
    // Styled and null pens draw one pixel or nothing; a pen no wider than
    // a pixel of the picture costs what its line is long.
    const int style = dc_.pen.style & 0x0F;
    if (style >= 1 && style <= 5)
        return 0;
    const double width = std::abs(dc_.pen.width * scale().x());
    return width * pixelsPerUnit_ > 1 ? width : 0;
}

bool Player::spendOutline(const QRectF& device)
{
    // A wide pen paints around the outline as far as half its width: at
    // most the outline's bounds grown by that much.
    const double half = wideWidth() / 2;
    if (half <= 0)
        return true;
    return spendArea(device.normalized().adjusted(-half, -half, half, half), kWidePenPixelCost);
}

double Player::fillCost() const
{
    return dc_.brush.style == 2 ? kHatchPixelCost : 1;
}

bool Player::spendFill(const QRectF& device, int64_t edges)
{
    const double rows = std::min(std::abs(device.height()), frame_.height()) * pixelsPerUnit_;
    return spendArea(device, fillCost()) && spend(int64_t(std::min(rows * double(edges) * kEdgeRowCost, 1e15)));
}

bool Player::spendLine(const QPolygonF& points, bool closed)
{
    const double wide = wideWidth();
    const int style = dc_.pen.style & 0x0F;
    const double perPixel = style >= 1 && style <= 4 ? kStyledLinePixelCost : 1;
    const qsizetype count = points.size();
    double cost = 0;
    for (qsizetype i = closed ? 0 : 1; i < count; ++i) {
        const QPointF from = points[i == 0 ? count - 1 : i - 1];
        const QPointF to = points[i];
        const double length = QLineF(from, to).length();
        if (wide <= 0) {
            // A thin line costs its length in pixels of the picture.
            cost += length * pixelsPerUnit_ * perPixel;
            continue;
        }
        // A wide one paints its length and its round ends and joins, as far
        // as half its width around the segment, and no more than the part
        // of the picture that this covers.
        const double half = wide / 2;
        const double band = (length + wide) * wide * pixelsPerUnit_ * pixelsPerUnit_;
        const double bounds =
            seenPixels(QRectF(from, to).normalized().adjusted(-half, -half, half, half));
        cost += std::min(band, bounds) * kWidePenPixelCost;
    }
    return spend(int64_t(std::min(cost, 1e15)));
}

QPointF Player::scale() const
{
    double perInch = 0;
    switch (dc_.mapMode) {
    case MmLoMetric: perInch = 254; break;
    case MmHiMetric: perInch = 2540; break;
    case MmLoEnglish: perInch = 100; break;
    case MmHiEnglish: perInch = 1000; break;
    case MmTwips: perInch = 1440; break;
    case MmIsotropic:
    case MmAnisotropic: {
        double sx = double(dc_.vpExtX) / dc_.winExtX;
        double sy = double(dc_.vpExtY) / dc_.winExtY;
        if (dc_.mapMode == MmIsotropic) {
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        return QPointF(sx, sy);
    }
    default: return QPointF(1, 1);
    }
    // The metric and English modes: y grows upwards.
    const double s = unitsPerInch_ / perInch;
    return QPointF(s, -s);
}

QPointF Player::map(double x, double y) const
{
    const QPointF s = scale();
    const double dx = (x - dc_.winOrgX) * s.x() + dc_.vpOrgX;
    const double dy = (y - dc_.winOrgY) * s.y() + dc_.vpOrgY;
    return QPointF(std::clamp(dx, safe_.left(), safe_.right()),
                   std::clamp(dy, safe_.top(), safe_.bottom()));
}

QRectF Player::mapRect(int left, int top, int right, int bottom) const
{
    return QRectF(map(left, top), map(right, bottom)).normalized();
}

void Player::setPen()
{
    const PenDef& def = dc_.pen;
    const int style = def.style & 0x0F;
    if (style == 5) {  // null pen
        painter_->setPen(Qt::NoPen);
        return;
    }
    const double width = std::abs(def.width * scale().x());
    const double onTarget = width * std::abs(toTarget_.m11());
    QPen pen(def.colour);
    // A pen thinner than a pixel of the output, and every styled pen, is a
    // one-pixel line, as the Windows platform draws them.
    // The width is set on the target (where it is bounded like the
    // coordinates), so the pen does not scale again with the painter.
    const bool thin = def.width == 0 || onTarget <= 1 || (style >= 1 && style <= 4);
    pen.setWidthF(thin ? 0 : std::min(onTarget, kMaxPenWidth));
    pen.setCosmetic(true);
    switch (style) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    switch (def.style & 0x0F00) {
    case 0x0100: pen.setCapStyle(Qt::SquareCap); break;
    case 0x0200: pen.setCapStyle(Qt::FlatCap); break;
    default: pen.setCapStyle(Qt::RoundCap); break;
    }
    switch (def.style & 0xF000) {
    case 0x1000: pen.setJoinStyle(Qt::BevelJoin); break;
    case 0x2000: pen.setJoinStyle(Qt::MiterJoin); break;
    default: pen.setJoinStyle(Qt::RoundJoin); break;
    }
    painter_->setPen(pen);
}

void Player::setBrush()
{
    const BrushDef& def = dc_.brush;
    static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                  Qt::FDiagPattern, Qt::BDiagPattern,
                                                  Qt::CrossPattern, Qt::DiagCrossPattern};
    if (def.style == 0) {
        painter_->setBrush(def.colour);
    } else if (def.style == 2 && def.hatch < 6) {
        painter_->setBrush(QBrush(def.colour, kHatches[def.hatch]));
        painter_->setBackground(dc_.background);
        painter_->setBackgroundMode(dc_.opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    } else {
        // Null, and pattern brushes, which are not drawn.
        painter_->setBrush(Qt::NoBrush);
    }
}

void Player::createObject(const Object& object)
{
    // An object takes the lowest free place of the table, whose size the
    // header gives; the table grows only as objects are made.
    if (!free_.empty()) {
        objects_[size_t(*free_.begin())] = object;
        free_.erase(free_.begin());
    } else if (int64_t(objects_.size()) < maxObjects_) {
        objects_.push_back(object);
    }
}

void Player::select(int index)
{
    if (index < 0 || index >= int(objects_.size()))
        return;
    const Object& object = objects_[size_t(index)];
    switch (object.kind) {
    case Object::Pen: dc_.pen = object.pen; break;
    case Object::Brush: dc_.brush = object.brush; break;
    case Object::Font: dc_.font = object.font; break;
    default: break;
    }
}

void Player::restore(int which)
{
    // Below 0: that many states back; above: the state of that number.
    const int64_t depth = int64_t(saved_.size());
    const int64_t keep = which < 0 ? depth + which : int64_t(which) - 1;
    if (keep < 0 || keep >= depth)
        return;
    dc_ = saved_[size_t(keep)];
    saved_.resize(size_t(keep));
}

void Player::dispatch(const Record& r)
{
    switch (r.function) {
    case LineTo: case Rectangle: case Ellipse: case RoundRect: case Arc: case Chord: case Pie:
    case Polyline: case Polygon: case wmf::PolyPolygon: case wmf::TextOut: case wmf::ExtTextOut:
    case StretchDib: case DibStretchBlt: case DibBitBlt:
        if (!spend(kDrawCost))
            return;
        break;
    default:
        break;
    }
    switch (r.function) {
    case SaveDc:
        if (saved_.size() < kMaxSaved)
            saved_.push_back(dc_);
        return;
    case RestoreDc:
        if (r.has(1))
            restore(r.s(0));
        return;
    case SetMapMode:
        if (r.has(1) && r.u(0) >= MmText && r.u(0) <= MmAnisotropic)
            dc_.mapMode = r.u(0);
        return;
    case SetWindowOrg:
        if (r.has(2)) {
            dc_.winOrgX = r.s(1);
            dc_.winOrgY = r.s(0);
        }
        return;
    case SetViewportOrg:
        if (r.has(2)) {
            dc_.vpOrgX = r.s(1);
            dc_.vpOrgY = r.s(0);
        }
        return;
    case OffsetWindowOrg:
        if (r.has(2)) {
            dc_.winOrgX = Clamp32(int64_t(dc_.winOrgX) + r.s(1));
            dc_.winOrgY = Clamp32(int64_t(dc_.winOrgY) + r.s(0));
        }
        return;
    case OffsetViewportOrg:
        if (r.has(2)) {
            dc_.vpOrgX = Clamp32(int64_t(dc_.vpOrgX) + r.s(1));
            dc_.vpOrgY = Clamp32(int64_t(dc_.vpOrgY) + r.s(0));
        }
        return;
    case SetWindowExt:
    case SetViewportExt:
        // A zero extent is refused, as the Windows platform refuses it.
        if (r.has(2) && r.s(0) != 0 && r.s(1) != 0) {
            (r.function == SetWindowExt ? dc_.winExtX : dc_.vpExtX) = r.s(1);
            (r.function == SetWindowExt ? dc_.winExtY : dc_.vpExtY) = r.s(0);
        }
        return;
    case ScaleWindowExt:
    case ScaleViewportExt:
        if (r.has(4) && r.s(0) != 0 && r.s(2) != 0) {
            int32_t& ex = r.function == ScaleWindowExt ? dc_.winExtX : dc_.vpExtX;
            int32_t& ey = r.function == ScaleWindowExt ? dc_.winExtY : dc_.vpExtY;
            const int32_t x = Clamp32(int64_t(ex) * r.s(3) / r.s(2));
            const int32_t y = Clamp32(int64_t(ey) * r.s(1) / r.s(0));
            if (x != 0 && y != 0) {
                ex = x;
                ey = y;
            }
        }
        return;
    case SetTextColor:
    case SetBkColor:
        if (r.has(2))
            (r.function == SetTextColor ? dc_.text : dc_.background) = ColorRef(r.u(0), r.u(1));
        return;
    case SetBkMode:
        if (r.has(1) && (r.u(0) == 1 || r.u(0) == 2))
            dc_.opaque = r.u(0) == 2;
        return;
    case SetTextAlign:
        if (r.has(1))
            dc_.align = r.u(0);
        return;
    case SetPolyFillMode:
        if (r.has(1) && (r.u(0) == 1 || r.u(0) == 2))
            dc_.winding = r.u(0) == 2;
        return;
    case CreatePenIndirect:
        if (r.has(5)) {
            Object object;
            object.kind = Object::Pen;
            object.pen.style = r.u(0);
            object.pen.width = r.s(1);
            object.pen.colour = ColorRef(r.u(3), r.u(4));
            createObject(object);
        }
        return;
    case CreateBrushIndirect:
        if (r.has(4)) {
            Object object;
            object.kind = Object::Brush;
            object.brush.style = r.u(0);
            object.brush.colour = ColorRef(r.u(1), r.u(2));
            object.brush.hatch = r.u(3);
            createObject(object);
        }
        return;
    case CreateFontIndirect:
        if (r.has(9)) {
            Object object;
            object.kind = Object::Font;
            FontDef& font = object.font;
            font.height = r.s(0);
            font.escapement = r.s(2);
            font.weight = r.s(4);
            const char* flags = r.bytesFrom(5);
            font.italic = flags[0] != 0;
            font.underline = flags[1] != 0;
            font.strikeOut = flags[2] != 0;
            font.charset = uint8_t(flags[3]);
            // The face name: up to 32 bytes, ended by a zero byte.
            const char* face = r.bytesFrom(9);
            const int64_t room = std::min<int64_t>(32, r.bytesLeft(9));
            int64_t length = 0;
            while (length < room && face[length] != 0)
                ++length;
            font.face = QString::fromLatin1(face, qsizetype(length));
            createObject(object);
        }
        return;
    case CreatePalette:
    case CreatePatternBrush:
    case DibCreatePatternBrush:
    case CreateRegion: {
        // They take their places in the table; a pattern brush is drawn as
        // no brush, palettes and regions change nothing here.
        Object object;
        object.kind = r.function == CreatePalette || r.function == CreateRegion ? Object::Other
                                                                                : Object::Brush;
        object.brush.style = 1;
        createObject(object);
        return;
    }
    case SelectObject:
        if (r.has(1))
            select(r.u(0));
        return;
    case DeleteObject:
        // The selected pen, brush and font are the context's own copies and
        // stay in use.
        if (r.has(1) && r.u(0) < objects_.size() && objects_[r.u(0)].kind != Object::Empty) {
            objects_[r.u(0)] = Object();
            free_.insert(r.u(0));
        }
        return;
    case MoveTo:
        if (r.has(2))
            dc_.position = QPointF(r.s(1), r.s(0));
        return;
    case LineTo:
        if (r.has(2)) {
            const QPointF to(r.s(1), r.s(0));
            const QLineF line(map(dc_.position.x(), dc_.position.y()), map(to.x(), to.y()));
            if (spendLine(QPolygonF{line.p1(), line.p2()})) {
                setPen();
                painter_->drawLine(line);
            }
            dc_.position = to;
        }
        return;
    case Rectangle:
    case Ellipse:
    case RoundRect:
        shape(r);
        return;
    case Arc:
    case Chord:
    case Pie:
        arcShape(r);
        return;
    case Polyline:
    case Polygon:
        poly(r);
        return;
    case wmf::PolyPolygon:
        polyPolygon(r);
        return;
    case wmf::TextOut:
        textOut(r);
        return;
    case wmf::ExtTextOut:
        extTextOut(r);
        return;
    case StretchDib:
    case DibStretchBlt:
    case DibBitBlt:
        bitmap(r);
        return;
    default:
        // Records not drawn here are passed over by their size.
        return;
    }
}

void Player::shape(const Record& r)
{
    const int at = r.function == RoundRect ? 2 : 0;
    if (!r.has(at + 4))
        return;
    const QRectF rect = mapRect(r.s(at + 3), r.s(at + 2), r.s(at + 1), r.s(at + 0));
    if (!spendArea(rect, fillCost()) || !spendOutline(rect))
        return;
    setPen();
    setBrush();
    if (r.function == Rectangle) {
        painter_->drawRect(rect);
    } else if (r.function == Ellipse) {
        painter_->drawEllipse(rect);
    } else {
        const QPointF s = scale();
        const double rx = std::min(std::abs(r.s(1) * s.x()) / 2, rect.width() / 2);
        const double ry = std::min(std::abs(r.s(0) * s.y()) / 2, rect.height() / 2);
        painter_->drawRoundedRect(rect, rx, ry, Qt::AbsoluteSize);
    }
}

void Player::arcShape(const Record& r)
{
    if (!r.has(8))
        return;
    const QRectF rect = mapRect(r.s(7), r.s(6), r.s(5), r.s(4));
    if (rect.width() <= 0 || rect.height() <= 0 || !spendArea(rect, fillCost())
        || !spendOutline(rect))
        return;
    // The arc runs counter-clockwise from the ray through the start point to
    // the ray through the end point; the painter's angles are those of the
    // ellipse squeezed to a circle.
    const QPointF centre = rect.center();
    const auto angle = [&](QPointF p) {
        const double a = std::atan2(-(p.y() - centre.y()) / rect.height(),
                                    (p.x() - centre.x()) / rect.width());
        return a * 180 / M_PI;
    };
    const double start = angle(map(r.s(3), r.s(2)));
    double span = angle(map(r.s(1), r.s(0))) - start;
    while (span <= 0)
        span += 360;
    const int a = int(std::lround(start * 16));
    const int s = int(std::lround(span * 16));
    setPen();
    if (r.function == Arc) {
        painter_->setBrush(Qt::NoBrush);
        painter_->drawArc(rect, a, s);
        return;
    }
    setBrush();
    if (r.function == Chord)
        painter_->drawChord(rect, a, s);
    else
        painter_->drawPie(rect, a, s);
}

void Player::poly(const Record& r)
{
    if (!r.has(1))
        return;
    const int64_t count = r.s(0);
    if (count < 2 || !r.has(1 + 2 * count) || !spend(count * kPointCost))
        return;
    QPolygonF points;
    points.reserve(qsizetype(count));
    for (int64_t i = 0; i < count; ++i)
        points << map(r.s(1 + 2 * i), r.s(2 + 2 * i));
    if (!spendLine(points, r.function == Polygon)
        || (r.function == Polygon && !spendFill(points.boundingRect(), count)))
        return;
    setPen();
    if (r.function == Polyline) {
        // An open line is never filled.
        painter_->setBrush(Qt::NoBrush);
        painter_->drawPolyline(points);
    } else {
        setBrush();
        painter_->drawPolygon(points, dc_.winding ? Qt::WindingFill : Qt::OddEvenFill);
    }
}

void Player::polyPolygon(const Record& r)
{
    if (!r.has(1))
        return;
    const int64_t polygons = r.u(0);
    if (!r.has(1 + polygons))
        return;
    int64_t total = 0;
    for (int64_t i = 0; i < polygons; ++i)
        total += r.u(1 + i);
    const int64_t first = 1 + polygons;
    if (!r.has(first + 2 * total) || !spend((total + polygons) * kPointCost))
        return;
    QPainterPath path;
    path.setFillRule(dc_.winding ? Qt::WindingFill : Qt::OddEvenFill);
    int64_t at = first;
    for (int64_t i = 0; i < polygons; ++i) {
        const int64_t count = r.u(1 + i);
        if (count >= 2) {
            QPolygonF points;
            points.reserve(qsizetype(count));
            for (int64_t k = 0; k < count; ++k)
                points << map(r.s(at + 2 * k), r.s(at + 2 * k + 1));
            // Each polygon's outline is stroked with the pen.
            if (!spendLine(points, true))
                return;
            path.addPolygon(points);
            path.closeSubpath();
        }
        at += 2 * count;
    }
    if (path.isEmpty() || !spendFill(path.boundingRect(), total))
        return;
    setPen();
    setBrush();
    painter_->drawPath(path);
}

void Player::textOut(const Record& r)
{
    if (!r.has(1))
        return;
    const int64_t length = r.s(0);
    const int64_t words = (length + 1) / 2;
    if (length <= 0 || !r.has(1 + words + 2))
        return;
    const QByteArray bytes(r.bytesFrom(1), qsizetype(length));
    text(QPointF(r.s(1 + words + 1), r.s(1 + words)), bytes, nullptr, 0, 0, nullptr);
}

void Player::extTextOut(const Record& r)
{
    if (!r.has(4))
        return;
    const QPointF at(r.s(1), r.s(0));
    const int64_t length = r.s(2);
    const uint16_t options = r.u(3);
    int64_t next = 4;
    QRectF box;
    const bool hasBox = (options & (kEtoOpaque | kEtoClipped)) != 0;
    if (hasBox) {
        if (!r.has(8))
            return;
        box = mapRect(r.s(4), r.s(5), r.s(6), r.s(7));
        next = 8;
    }
    if (length < 0 || !r.has(next + (length + 1) / 2))
        return;
    const QByteArray bytes(r.bytesFrom(next), qsizetype(length));
    const int64_t dxAt = next + (length + 1) / 2;
    // Character advances follow the text when the record holds them.
    const bool hasDx = length > 0 && r.has(dxAt + length);
    text(at, bytes, hasDx ? &r : nullptr, dxAt, options, hasBox ? &box : nullptr);
}

void Player::text(QPointF logical, const QByteArray& bytes, const Record* dx, int64_t dxAt,
                  uint16_t options, const QRectF* box)
{
    if (!spend(kTextCost + bytes.size() * kCharacterCost))
        return;
    const QPointF s = scale();
    const bool updateCp = (dc_.align & kTaUpdateCp) != 0;
    if (updateCp)
        logical = dc_.position;
    if (box && (options & kEtoOpaque) && spendArea(*box))
        painter_->fillRect(*box, dc_.background);
    if (bytes.isEmpty() || spent_)
        return;

    // The font is made at its size on the target, and the text drawn
    // upright there whatever way the mapping turns the axes.
    const FontDef& def = dc_.font;
    const double ky = std::abs(deviceToTarget_.m22());
    const double kx = std::abs(deviceToTarget_.m11());
    const double logicalHeight = def.height != 0 ? std::abs(def.height) : 12.0;
    double pixels = logicalHeight * std::abs(s.y()) * ky;
    if (def.height == 0)
        pixels = unitsPerInch_ / 6 * ky;  // the platform's 12-point default
    QFont font = FaceFont(def.face);
    font.setPixelSize(std::clamp(int(std::lround(std::min(pixels, 1e9))), 1, kMaxFontPixels));
    if (def.height > 0) {
        // A positive height is the character cell's, leading included.
        const QFontMetricsF cell(font);
        const double full = cell.ascent() + cell.descent();
        if (full > 0)
            font.setPixelSize(std::clamp(int(std::lround(std::min(pixels * pixels / full, 1e9))),
                                         1, kMaxFontPixels));
    }
    if (pixels < 0.5)
        return;
    font.setWeight(QFont::Weight(std::clamp(def.weight > 0 ? def.weight : 400, 1, 1000)));
    font.setItalic(def.italic);
    font.setUnderline(def.underline);
    font.setStrikeOut(def.strikeOut);
    const QString text = DecodeText(bytes, def.charset);
    const QFontMetricsF metrics(font);

    // Each character's position on the target: from the record's advances
    // when it gives them (one per byte), else from the font.
    QList<double> positions;
    double width = 0;
    if (dx && text.size() == bytes.size()) {
        const double unit = std::abs(s.x()) * kx;
        for (int64_t i = 0; i < int64_t(bytes.size()); ++i) {
            positions << width;
            width += dx->s(dxAt + i) * unit;
        }
    } else {
        width = metrics.horizontalAdvance(text);
    }
    const double height = metrics.ascent() + metrics.descent();
    // The area covered, at the picture's own size.
    const double targetToDevice = 1 / std::max(ky, 1e-12);
    const QPointF device = map(logical.x(), logical.y());
    if (!spendArea(QRectF(device, QSizeF(std::abs(width) * targetToDevice,
                                         height * targetToDevice)),
                   kTextPixelCost))
        return;

    double x = 0;
    switch (dc_.align & 0x0006) {
    case 0x0002: x = -width; break;  // right
    case 0x0006: x = -width / 2; break;  // centre
    default: break;
    }
    double baseline = 0;
    switch (dc_.align & 0x0018) {
    case 0x0008: baseline = -metrics.descent(); break;  // bottom
    case 0x0018: break;                                  // baseline
    default: baseline = metrics.ascent(); break;        // top
    }

    painter_->save();
    if (box && (options & kEtoClipped))
        painter_->setClipRect(*box, Qt::IntersectClip);
    // Only the place and the turn by the escapement are left to the painter:
    // the font already has its size on the target.
    const QPointF anchor = deviceToTarget_.map(device);
    QTransform place;
    place.translate(anchor.x(), anchor.y());
    place.rotate(-def.escapement / 10.0);
    painter_->setTransform(place * base_);
    if (dc_.opaque && !(box && (options & kEtoOpaque)))
        painter_->fillRect(QRectF(x, baseline - metrics.ascent(), width, height), dc_.background);
    painter_->setFont(font);
    painter_->setPen(dc_.text);
    if (positions.isEmpty()) {
        painter_->drawText(QPointF(x, baseline), text);
    } else {
        for (qsizetype i = 0; i < text.size(); ++i)
            painter_->drawText(QPointF(x + positions[i], baseline), QString(text[i]));
    }
    painter_->restore();

    if (updateCp) {
        // The current position moves past the text, in logical units.
        const double back = width / std::max(std::abs(s.x()) * kx, 1e-12);
        const int align = dc_.align & 0x0006;
        const double sign = s.x() < 0 ? -1 : 1;
        if (align == 0)
            dc_.position.rx() += sign * back;
        else if (align == 0x0002)
            dc_.position.rx() -= sign * back;
    }
}

void Player::bitmap(const Record& r)
{
    // Where each variant keeps the source and destination, and its bitmap.
    int64_t srcH;
    int64_t srcW;
    int64_t ySrc;
    int64_t xSrc;
    int64_t dstH;
    int64_t dstW;
    int64_t yDst;
    int64_t xDst;
    int64_t dibAt;
    if (r.function == StretchDib) {
        if (!r.has(11) || r.u(2) != 0)  // colours by palette index are not drawn
            return;
        srcH = r.s(3), srcW = r.s(4), ySrc = r.s(5), xSrc = r.s(6);
        dstH = r.s(7), dstW = r.s(8), yDst = r.s(9), xDst = r.s(10);
        dibAt = 11;
    } else if (r.function == DibStretchBlt) {
        if (r.count <= 11)  // no bitmap: a fill, not drawn here
            return;
        srcH = r.s(2), srcW = r.s(3), ySrc = r.s(4), xSrc = r.s(5);
        dstH = r.s(6), dstW = r.s(7), yDst = r.s(8), xDst = r.s(9);
        dibAt = 10;
    } else {
        if (r.count <= 9)
            return;
        ySrc = r.s(2), xSrc = r.s(3), dstH = srcH = r.s(4), dstW = srcW = r.s(5);
        yDst = r.s(6), xDst = r.s(7);
        dibAt = 8;
    }
    if (!r.has(dibAt) || srcW <= 0 || srcH <= 0 || dstW == 0 || dstH == 0)
        return;
    DibLayout layout;
    const char* dib = r.bytesFrom(dibAt);
    const int64_t size = r.bytesLeft(dibAt);
    if (!ReadDib(dib, size, layout))
        return;
    // A bitmap is decoded whole: it may take as much memory as the picture
    // itself, or a fixed allowance when that is more, and no more.
    const double picturePixels = frame_.width() * frame_.height() * pixelsPerUnit_ * pixelsPerUnit_;
    if (double(layout.width) * double(std::abs(layout.height))
        > std::max(double(kBitmapPixelAllowance), picturePixels))
        return;
    const QRectF target = QRectF(map(xDst, yDst), map(xDst + dstW, yDst + dstH));
    if (!spend(layout.width * std::abs(layout.height) * kBitmapPixelCost) || !spendArea(target))
        return;
    QImage image = DecodeDib(dib, size, layout);
    if (image.isNull())
        return;
    // The source rectangle counts its rows from the bottom of a bitmap
    // whose rows run bottom up.
    const int64_t top = layout.height > 0 ? int64_t(image.height()) - ySrc - srcH : ySrc;
    const QRectF source{double(xSrc), double(top), double(srcW), double(srcH)};
    const QRectF inside = source.intersected(QRectF(image.rect()));
    if (inside.isEmpty())
        return;
    // A destination turned over mirrors the picture.
    const bool mirrorX = target.width() < 0, mirrorY = target.height() < 0;
    const QRectF dest = target.normalized();
    if (mirrorX || mirrorY)
        image = image.mirrored(mirrorX, mirrorY);
    QRectF from = inside;
    if (mirrorX)
        from.moveLeft(image.width() - inside.right());
    if (mirrorY)
        from.moveTop(image.height() - inside.bottom());
    // What of the source lies outside the bitmap is left out of the
    // destination in proportion.
    const double fx = dest.width() / source.width(), fy = dest.height() / source.height();
    const double left = mirrorX ? source.right() - inside.right() : inside.left() - source.left();
    const double above = mirrorY ? source.bottom() - inside.bottom() : inside.top() - source.top();
    const QRectF to{dest.left() + left * fx, dest.top() + above * fy, inside.width() * fx,
                    inside.height() * fy};
    painter_->save();
    painter_->setClipRect(dest, Qt::IntersectClip);
    painter_->drawImage(to, image, from);
    painter_->restore();
}

}  // namespace kvl::wmf
