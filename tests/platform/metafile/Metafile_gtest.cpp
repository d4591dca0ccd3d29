// The metafile player on its own: which files it reads, what it draws onto
// an image, and the bounds that keep any file from hanging or exhausting
// the program.

#include "platform/metafile/Metafile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "tests/support/GuiApplication.h"
#include "tests/support/PictureFiles.h"

using kvl::Metafile;
using kvl::MetafileLimits;
using kvl::MetafileResult;
using kvltest::WmfWriter;

namespace {

// The picture as the screen shows it at 96 pixels per inch, on white.
QImage Render(const QByteArray& bytes, MetafileResult* drawn = nullptr)
{
    Metafile metafile;
    QSize size;
    if (metafile.Load(bytes) != MetafileResult::Ok
        || metafile.PictureSize(96, size) != MetafileResult::Ok)
        return QImage();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const MetafileResult result = metafile.Draw(painter, QRectF(image.rect()));
    if (drawn)
        *drawn = result;
    return image;
}

bool Near(QRgb pixel, const QColor& colour)
{
    return qAbs(qRed(pixel) - colour.red()) < 40 && qAbs(qGreen(pixel) - colour.green()) < 40
           && qAbs(qBlue(pixel) - colour.blue()) < 40;
}

// The bounding box of the pixels near a colour.
QRect Area(const QImage& image, const QColor& colour)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Near(image.pixel(x, y), colour))
                area |= QRect(x, y, 1, 1);
    return area;
}

struct LoadCase {
    const char* name;
    QByteArray bytes;
    MetafileResult load;
    MetafileResult draw;  // when it loads
};

// A file of nothing but records that change nothing, one more than the
// bound allows.
QByteArray ManyRecords(int64_t records)
{
    WmfWriter w;
    const QByteArray one = WmfWriter::Dword(3) + WmfWriter::Word(0x001E);
    QByteArray body;
    body.reserve(qsizetype(records * one.size()));
    for (int64_t i = 0; i < records; ++i)
        body += one;
    w.WindowExt(10, 10);
    QByteArray file = w.File(10, 10, 96, 0);
    // The records go before the closing one; the header's size grows.
    file.insert(file.size() - 6, body);
    const uint32_t words = uint32_t((file.size() - 22) / 2);
    file.replace(22 + 6, 4, WmfWriter::Dword(words));
    return file;
}

}  // namespace

TEST(MetafilePlayer, ReadsWhatIsWholeAndRefusesWhatIsNot)
{
    using R = MetafileResult;
    QByteArray emptyFrame = kvltest::ShapesMetafile();
    emptyFrame.replace(10, 2, WmfWriter::Word(0));  // right = left
    QByteArray noPlaceable = kvltest::ShapesMetafile().mid(22);
    QByteArray noWindow = WmfWriter().File(0, 0, 0, 0);
    const LoadCase cases[] = {
        {"shapes", kvltest::ShapesMetafile(), R::Ok, R::Ok},
        {"polyline", kvltest::PolylineMetafile(), R::Ok, R::Ok},
        {"text", kvltest::TextMetafile(), R::Ok, R::Ok},
        {"bitmap", kvltest::BitmapMetafile(), R::Ok, R::Ok},
        {"mapping", kvltest::MappingMetafile(), R::Ok, R::Ok},
        {"curves", kvltest::CurvesMetafile(), R::Ok, R::Ok},
        {"without a placeable header, sized by its window", noPlaceable, R::Ok, R::Ok},
        // The bitmaps that claim more than their bytes hold are left out;
        // the header's counts are not taken on trust.
        {"run-length bitmap of 16384 px a side", kvltest::RunLengthBombMetafile(), R::Ok, R::Ok},
        {"header asking for 65535 objects", kvltest::HugeHeaderMetafile(), R::Ok, R::Ok},
        {"bitmap of 30000 px a side", kvltest::HugeBitmapMetafile(), R::Ok, R::Ok},
        {"markup in a text", kvltest::InjectionMetafile("/dev/zero"), R::Ok, R::Ok},
        {"budget", kvltest::BudgetMetafile(), R::Ok, R::TooLarge},
        // Each record paints the whole picture with its pen: the budget
        // counts what the pen paints, not the one unit the shape names.
        {"fat pen, rectangles", kvltest::FatPenMetafile(kvltest::kRectangle, 20000), R::Ok,
         R::TooLarge},
        {"fat pen, ellipses", kvltest::FatPenMetafile(kvltest::kEllipse, 20000), R::Ok,
         R::TooLarge},
        {"fat pen, pies", kvltest::FatPenMetafile(kvltest::kPie, 20000), R::Ok, R::TooLarge},
        {"cut short", kvltest::CutShortMetafile(), R::Damaged, R::Ok},
        {"record longer than the file", kvltest::LongRecordMetafile(), R::Damaged, R::Ok},
        {"empty", QByteArray(), R::Damaged, R::Ok},
        {"not a metafile", QByteArray(300, 'x'), R::Damaged, R::Ok},
        {"placeable header with an empty frame", emptyFrame, R::Damaged, R::Ok},
        {"neither placeable header nor window", noWindow, R::Damaged, R::Ok},
        {"too many records", ManyRecords(MetafileLimits::MaxRecords + 1), R::TooLarge, R::Ok},
        {"over 64 MB", QByteArray(MetafileLimits::MaxBytes + 1, '\0'), R::TooLarge, R::Ok},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const kvltest::CpuTimer timer;
        Metafile metafile;
        ASSERT_EQ(metafile.Load(c.bytes), c.load);
        EXPECT_EQ(metafile.IsNull(), c.load != R::Ok);
        if (c.load == R::Ok) {
            EXPECT_EQ(metafile.Bytes(), c.bytes);
            // Drawn small, as the fuzzer draws; the budget counts the
            // picture at its own size all the same.
            QImage image(64, 64, QImage::Format_RGB32);
            QPainter painter(&image);
            EXPECT_EQ(metafile.Draw(painter, QRectF(image.rect())), c.draw);
        }
        EXPECT_LT(timer.elapsed(), 1000);
    }
}

TEST(MetafilePlayer, PictureIsSizedByItsFrameUpToTheBound)
{
    const struct {
        int width, height, unitsPerInch;
        MetafileResult result;
        QSize size;
    } cases[] = {
        {200, 100, 100, MetafileResult::Ok, {192, 96}},
        {2000, 1000, 1000, MetafileResult::Ok, {192, 96}},
        {16384, 100, 96, MetafileResult::Ok, {16384, 100}},
        {16385, 100, 96, MetafileResult::TooLarge, {}},
        // 50 million pixels in all, and no more.
        {7071, 7071, 96, MetafileResult::Ok, {7071, 7071}},
        {7072, 7072, 96, MetafileResult::TooLarge, {}},
        {16384, 16384, 96, MetafileResult::TooLarge, {}},
        {200, 100, 1, MetafileResult::TooLarge, {}},  // 200 inches
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        Metafile metafile;
        ASSERT_EQ(metafile.Load(WmfWriter().File(c.width, c.height, c.unitsPerInch, 0)),
                  MetafileResult::Ok);
        QSize size;
        EXPECT_EQ(metafile.PictureSize(96, size), c.result);
        if (c.result == MetafileResult::Ok) {
            EXPECT_EQ(size, c.size);
        }
    }
}

// Drawn at their own size, as the programs show them, the files whose
// records paint the whole picture again and again stop within the budget,
// which is about three seconds of processor time; so does every shape and
// line of a fat pen. A pen of a few pixels is drawn whole.
TEST(MetafilePlayer, WhatAPenPaintsIsCountedAtThePicturesSize)
{
    using kvltest::FatPenMetafile;
    WmfWriter wide;
    wide.Pen(0, 32767, kvltest::kBlack);
    wide.Select(0);
    for (int i = 0; i < 20000; ++i)
        wide.Polyline({i % 1000, 10, i % 1000 + 1, 11, i % 1000, 12});
    WmfWriter reasonable;
    reasonable.Pen(0, 6, kvltest::kBlue);
    reasonable.Select(0);
    for (int i = 0; i < 2000; ++i)
        reasonable.Ellipse(i % 900, i % 600, i % 900 + 100, i % 600 + 100);
    const struct {
        const char* name;
        QByteArray bytes;
        MetafileResult drawn;
    } cases[] = {
        {"rectangles", FatPenMetafile(kvltest::kRectangle, 20000), MetafileResult::TooLarge},
        {"ellipses", FatPenMetafile(kvltest::kEllipse, 20000), MetafileResult::TooLarge},
        {"rounded rectangles", FatPenMetafile(kvltest::kRoundRect, 20000),
         MetafileResult::TooLarge},
        {"arcs", FatPenMetafile(kvltest::kArc, 20000), MetafileResult::TooLarge},
        {"chords", FatPenMetafile(kvltest::kChord, 20000), MetafileResult::TooLarge},
        {"pies", FatPenMetafile(kvltest::kPie, 20000), MetafileResult::TooLarge},
        {"polylines", wide.File(1024, 768, 96, 1), MetafileResult::TooLarge},
        {"pen of six units", reasonable.File(1024, 768, 96, 1), MetafileResult::Ok},
        {"picture of 50 million pixels filled again and again", kvltest::BudgetMetafile(),
         MetafileResult::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const kvltest::CpuTimer timer;
        MetafileResult drawn = MetafileResult::Damaged;
        const QImage image = Render(c.bytes, &drawn);
        EXPECT_FALSE(image.isNull());
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_LT(timer.elapsed(), 3000);
    }
}

TEST(MetafilePlayer, DrawsShapesLinesBitmapsAndMappings)
{
    // An open polyline is a line, never a filled shape.
    const QImage polyline = Render(kvltest::PolylineMetafile());
    ASSERT_EQ(polyline.size(), QSize(192, 96));
    EXPECT_TRUE(Near(polyline.pixel(96, 86), kvltest::kBlue));   // the V's point
    EXPECT_TRUE(Near(polyline.pixel(96, 30), kvltest::kWhite));  // inside the V
    EXPECT_TRUE(Area(polyline, kvltest::kRed).isEmpty());

    // The bitmap's four squares stretched over the right half, rows top down.
    const QImage bitmap = Render(kvltest::BitmapMetafile());
    EXPECT_TRUE(Near(bitmap.pixel(120, 20), kvltest::kRed));
    EXPECT_TRUE(Near(bitmap.pixel(170, 20), kvltest::kGreen));
    EXPECT_TRUE(Near(bitmap.pixel(120, 70), kvltest::kBlue));
    EXPECT_TRUE(Near(bitmap.pixel(170, 70), kvltest::kWhite));
    EXPECT_TRUE(Near(bitmap.pixel(40, 50), kvltest::kWhite));

    // A bitmap may have as many pixels as the picture, or 2^24 when that is
    // more, and no more: 4096 x 4096 is drawn, 4097 x 4096 left out.
    for (const int width : {4096, 4097}) {
        SCOPED_TRACE(width);
        const int stride = (width + 31) / 32 * 4;
        const QByteArray palette = WmfWriter::Dword(0) + WmfWriter::Dword(0x00FF0000);
        const QByteArray dib = kvltest::DibHeader(width, 4096, 1, 0, 2) + palette
                               + QByteArray(stride * 4096, char(0xFF));
        WmfWriter w;
        w.WindowExt(200, 100);
        w.StretchDib(0, 0, 200, 100, width, 4096, dib);
        const QImage large = Render(w.File(200, 100, 100, 0));
        EXPECT_TRUE(Near(large.pixel(96, 48), width == 4096 ? kvltest::kRed : kvltest::kWhite));
    }

    // English units grow upwards from the window's origin; the isotropic
    // window stays square in its wider viewport.
    const QImage mapping = Render(kvltest::MappingMetafile());
    const QRect green = Area(mapping, kvltest::kGreen);
    EXPECT_LE((green.topLeft() - QPoint(24, 24)).manhattanLength(), 2) << green.x();
    EXPECT_LE(qAbs(green.width() - 48), 2);
    EXPECT_LE(qAbs(green.height() - 48), 2);
    const QRect red = Area(mapping, kvltest::kRed);
    EXPECT_LE((red.topLeft() - QPoint(96, 0)).manhattanLength(), 2) << red.x();
    EXPECT_LE(qAbs(red.width() - 48), 2);
    EXPECT_LE(qAbs(red.height() - 48), 2);

    // Text stands where its alignment puts it: from the top left of its
    // point down by its height (20 units, about 19 pixels).
    const QImage text = Render(kvltest::TextMetafile());
    const QRect ink = Area(text, kvltest::kBlack);
    EXPECT_GE(ink.top(), 9);
    EXPECT_LE(ink.bottom(), 48 + 22);
    EXPECT_GE(ink.left(), 9);
    EXPECT_GT(ink.width(), 60);
}

TEST(MetafilePlayer, ObjectTableReusesTheLowestFreePlace)
{
    // Red in place 0 and blue in 1; red deleted, green takes place 0; a
    // deleted place selects nothing.
    WmfWriter w;
    w.WindowExt(200, 100);
    w.Brush(0, kvltest::kRed);
    w.Brush(0, kvltest::kBlue);
    w.Delete(0);
    w.Brush(0, kvltest::kGreen);
    w.Select(0);
    w.Rectangle(0, 0, 100, 100);
    w.Select(1);
    w.Delete(1);
    w.Select(1);
    w.Rectangle(100, 0, 200, 100);
    const QImage image = Render(w.File(200, 100, 100, 2));
    EXPECT_TRUE(Near(image.pixel(40, 50), kvltest::kGreen));
    EXPECT_TRUE(Near(image.pixel(140, 50), kvltest::kBlue));

    // A full table of 65 535 places, then a place freed and taken again
    // 100 000 times: each object finds its place at once.
    WmfWriter full;
    full.WindowExt(10, 10);
    for (int i = 0; i < 65535; ++i)
        full.Brush(0, kvltest::kRed);
    for (int i = 0; i < 100000; ++i) {
        full.Delete(i % 65535);
        full.Brush(0, kvltest::kBlue);
    }
    QElapsedTimer timer;
    timer.start();
    MetafileResult drawn = MetafileResult::Damaged;
    Render(full.File(10, 10, 96, 65535), &drawn);
    EXPECT_EQ(drawn, MetafileResult::Ok);
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST(MetafilePlayer, SeedCorpusHoldsTheFixtures)
{
    // The fuzzer starts from these same files; with KVL_WRITE_CORPUS set the
    // test writes them there.
    const QString dir = QStringLiteral(KVL_SOURCE_DIR "/tests/fuzz/corpus/fuzz_metafile/");
    const bool write = qEnvironmentVariableIsSet("KVL_WRITE_CORPUS");
    for (const auto& [name, bytes] : kvltest::MetafileFixtures()) {
        SCOPED_TRACE(name.toStdString());
        QFile file(dir + name);
        if (write) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            continue;
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes);
    }
}
