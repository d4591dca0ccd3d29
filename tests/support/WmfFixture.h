#pragma once

// Windows metafiles made by the tests themselves: a writer of records and
// headers, and the fixtures that the window tests, the player's tests and
// the fuzzer's seed corpus share (the corpus holds these same bytes).

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPair>
#include <QString>

#include <algorithm>
#include <cstdint>

namespace kvltest {

class WmfWriter {
public:
    void Record(uint16_t function, const QList<int>& params, const QByteArray& tail = {})
    {
        QByteArray body;
        for (int p : params)
            body += Word(uint16_t(int16_t(p)));
        body += tail;
        if (body.size() % 2)
            body += '\0';
        const uint32_t words = 3 + uint32_t(body.size() / 2);
        records_ += Dword(words) + Word(function) + body;
        maxRecord_ = std::max(maxRecord_, words);
    }
    // A record with a size word of its own, for damaged files.
    void RawRecord(uint32_t words, uint16_t function, const QByteArray& body)
    {
        records_ += Dword(words) + Word(function) + body;
    }

    // Objects and state.
    void Pen(int style, int width, QColor c)
    {
        Record(0x02FA, QList<int>{style, width, 0} + ColorRef(c));
    }
    void Brush(int style, QColor c, int hatch = 0)
    {
        Record(0x02FC, QList<int>{style} + ColorRef(c) + QList<int>{hatch});
    }
    void Font(int height, const QByteArray& face, int charset = 0, int weight = 400)
    {
        Record(0x02FB, {height, 0, 0, 0, weight, 0, charset << 8, 0, 0}, face + '\0');
    }
    void Select(int index) { Record(0x012D, {index}); }
    void Delete(int index) { Record(0x01F0, {index}); }
    void WindowOrg(int x, int y) { Record(0x020B, {y, x}); }
    void WindowExt(int x, int y) { Record(0x020C, {y, x}); }
    void ViewportOrg(int x, int y) { Record(0x020D, {y, x}); }
    void ViewportExt(int x, int y) { Record(0x020E, {y, x}); }
    void MapMode(int mode) { Record(0x0103, {mode}); }
    void TextAlign(int align) { Record(0x012E, {align}); }
    void BkMode(int mode) { Record(0x0102, {mode}); }
    void TextColor(QColor c) { Record(0x0209, ColorRef(c)); }

    // Drawing.
    void Rectangle(int l, int t, int r, int b) { Record(0x041B, {b, r, t, l}); }
    void Ellipse(int l, int t, int r, int b) { Record(0x0418, {b, r, t, l}); }
    void Poly(uint16_t function, const QList<int>& xy)
    {
        Record(function, QList<int>{int(xy.size() / 2)} + xy);
    }
    void Polyline(const QList<int>& xy) { Poly(0x0325, xy); }
    void Polygon(const QList<int>& xy) { Poly(0x0324, xy); }
    void TextOut(int x, int y, const QByteArray& text)
    {
        QByteArray padded = text;
        if (padded.size() % 2)
            padded += '\0';
        Record(0x0521, {int(text.size())}, padded + Word(uint16_t(y)) + Word(uint16_t(x)));
    }
    void ExtTextOut(int x, int y, const QByteArray& text, const QList<int>& dx = {})
    {
        QByteArray tail = text;
        if (tail.size() % 2)
            tail += '\0';
        for (int d : dx)
            tail += Word(uint16_t(d));
        Record(0x0A32, {y, x, int(text.size()), 0}, tail);
    }
    // A device-independent bitmap stretched into a rectangle.
    void StretchDib(int x, int y, int w, int h, int srcW, int srcH, const QByteArray& dib)
    {
        Record(0x0F43, {0x0020, 0x00CC, 0, srcH, srcW, 0, 0, h, w, y, x}, dib);
    }

    // The whole file: the placeable header with the rectangle in units of
    // unitsPerInch (none when unitsPerInch is 0), the metafile header and
    // the records with the closing one.
    QByteArray File(int width, int height, int unitsPerInch, int objects,
                    uint32_t maxRecord = 0)
    {
        Record(0x0000, {});  // end of the metafile
        QByteArray header = Word(1) + Word(9) + Word(0x0300)
                            + Dword(uint32_t(9 + records_.size() / 2))
                            + Word(uint16_t(objects)) + Dword(maxRecord ? maxRecord : maxRecord_)
                            + Word(0);
        if (unitsPerInch == 0)
            return header + records_;
        QByteArray placeable = Dword(0x9AC6CDD7u) + Word(0) + Word(0) + Word(0)
                               + Word(uint16_t(width)) + Word(uint16_t(height))
                               + Word(uint16_t(unitsPerInch)) + Dword(0);
        uint16_t sum = 0;
        for (int i = 0; i < 10; ++i)
            sum ^= uint16_t(uint8_t(placeable[2 * i]) | (uint8_t(placeable[2 * i + 1]) << 8));
        return placeable + Word(sum) + header + records_;
    }

    static QByteArray Word(uint16_t v)
    {
        return QByteArray() + char(v & 0xff) + char(v >> 8);
    }
    static QByteArray Dword(uint32_t v) { return Word(uint16_t(v)) + Word(uint16_t(v >> 16)); }
    // A COLORREF as two parameter words.
    static QList<int> ColorRef(QColor c) { return {c.red() | (c.green() << 8), c.blue()}; }

private:
    QByteArray records_;
    uint32_t maxRecord_ = 3;
};

// A bitmap information header of 40 bytes.
inline QByteArray DibHeader(int width, int height, int bits, int compression, int colours,
                            uint32_t imageSize = 0)
{
    using W = WmfWriter;
    return W::Dword(40) + W::Dword(uint32_t(width)) + W::Dword(uint32_t(height)) + W::Word(1)
           + W::Word(uint16_t(bits)) + W::Dword(uint32_t(compression)) + W::Dword(imageSize)
           + W::Dword(2835) + W::Dword(2835) + W::Dword(uint32_t(colours)) + W::Dword(0);
}

// A 24-bit bitmap of rows given top down, stored bottom up.
inline QByteArray Dib24(const QList<QList<QColor>>& rows)
{
    const int width = int(rows.value(0).size());
    QByteArray bits;
    for (qsizetype y = rows.size() - 1; y >= 0; --y) {
        QByteArray row;
        for (const QColor& c : rows[y])
            row += char(c.blue()) + QByteArray(1, char(c.green())) + char(c.red());
        while (row.size() % 4)
            row += '\0';
        bits += row;
    }
    return DibHeader(width, int(rows.size()), 24, 0, 0) + bits;
}

// Colours the fixtures use.
inline const QColor kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0},
    kWhite{255, 255, 255};

// 200 x 100 logical units at 100 units per inch: 2 x 1 inches, so 192 x 96
// pixels on a 96 dpi screen. Left half: a red rectangle with a black
// border; right half: a blue ellipse.
inline QByteArray ShapesMetafile()
{
    WmfWriter w;
    w.WindowOrg(0, 0);
    w.WindowExt(200, 100);
    w.Brush(0, kRed);
    w.Select(0);
    w.Pen(0, 1, kBlack);
    w.Select(1);
    w.Rectangle(10, 10, 90, 90);
    w.Brush(0, kBlue);
    w.Select(2);
    w.Ellipse(110, 10, 190, 90);
    return w.File(200, 100, 100, 3);
}

// The same frame: a red brush selected, then an open blue "V" of a wide
// pen: the line shows, the inside of the V stays white.
inline QByteArray PolylineMetafile()
{
    WmfWriter w;
    w.WindowExt(200, 100);
    w.Brush(0, kRed);
    w.Select(0);
    w.Pen(0, 4, kBlue);
    w.Select(1);
    w.Polyline({20, 10, 100, 90, 180, 10});
    return w.File(200, 100, 100, 2);
}

// Latin-1 text: "T = 20 degrees C" with the degree sign (byte 0xB0) in
// Arial, 20 units high, once by TextOut at the top left and once by
// ExtTextOut with advances below it.
inline const QByteArray kDegreesText = QByteArray("T = 20 \xB0" "C");
inline QByteArray TextMetafile()
{
    WmfWriter w;
    w.WindowExt(200, 100);
    w.Font(-20, "Arial");
    w.Select(0);
    w.TextColor(kBlack);
    w.BkMode(1);
    w.TextOut(10, 10, kDegreesText);
    w.ExtTextOut(10, 50, kDegreesText, {12, 12, 12, 12, 12, 12, 12, 12, 12});
    return w.File(200, 100, 100, 1);
}

// A bitmap record: a bitmap of four 8 x 8 squares (red, green over blue,
// white) stretched over the right half of the frame. (Squares of 8 keep
// their colours where a printer's JPEG compression averages neighbours.)
inline QByteArray BitmapMetafile()
{
    QList<QList<QColor>> rows;
    for (int y = 0; y < 16; ++y) {
        rows.append(QList<QColor>());
        for (int x = 0; x < 16; ++x)
            rows.last().append(y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite));
    }
    WmfWriter w;
    w.WindowExt(200, 100);
    w.StretchDib(100, 0, 100, 100, 16, 16, Dib24(rows));
    return w.File(200, 100, 100, 0);
}

// Mapping modes: a placeable frame of 2 x 1 inches at 1000 units per inch.
// A green square of 0.5 inch in English units (y grows upwards) at
// (0.25, 0.25) inch from the top left; then an isotropic window of
// 100 x 100 on a viewport of 1000 x 500 (half an inch square, kept square)
// with a red square filling it, moved right by a viewport origin of 1 inch.
inline QByteArray MappingMetafile()
{
    WmfWriter w;
    w.Brush(0, kGreen);
    w.Select(0);
    w.Pen(5, 0, kBlack);  // no outline
    w.Select(1);
    w.MapMode(5);  // a thousandth of an inch
    w.Rectangle(250, -250, 750, -750);
    w.Brush(0, kRed);
    w.Select(2);
    w.MapMode(7);
    w.WindowOrg(0, 0);
    w.WindowExt(100, 100);
    w.ViewportOrg(1000, 0);
    w.ViewportExt(1000, 500);
    w.Rectangle(0, 0, 100, 100);
    return w.File(2000, 1000, 1000, 3);
}

// Arcs, chords, pies, rounded rectangles and poly-polygons, for the fuzzer
// to start from.
inline QByteArray CurvesMetafile()
{
    WmfWriter w;
    w.WindowExt(200, 100);
    w.Brush(2, kBlue, 4);
    w.Select(0);
    w.Record(0x0817, {10, 50, 10, 0, 50, 50, 0, 0});        // arc
    w.Record(0x0830, {10, 100, 10, 50, 50, 100, 0, 50});    // chord
    w.Record(0x081A, {10, 150, 10, 100, 50, 150, 0, 100});  // pie
    w.Record(0x061C, {10, 10, 100, 200, 50, 150});          // round rectangle
    w.Record(0x0106, {2});                                  // winding fill
    w.Record(0x0538, {2, 3, 3, 0, 60, 40, 60, 20, 90, 50, 60, 90, 60, 70, 90});
    w.Record(0x001E, {});                                   // save
    w.Record(0x0214, {0, 0});                               // move to
    w.Record(0x0213, {100, 200});                           // line to
    w.Record(0x0127, {-1});                                 // restore
    return w.File(200, 100, 100, 1);
}

// The inputs that hung or exhausted the earlier route, rebuilt small.
// A run-length bitmap that claims 16 384 x 16 384 pixels with two bytes of
// runs: once it hung the bitmap reader.
inline QByteArray RunLengthBombMetafile()
{
    WmfWriter w;
    w.WindowExt(200, 100);
    w.StretchDib(0, 0, 200, 100, 16384, 16384,
                 DibHeader(16384, 16384, 8, 1, 2) + QByteArray(8, '\0') + QByteArray("\0\1", 2));
    return w.File(200, 100, 100, 0);
}

// A header that asks for 65 535 objects and records of 4 G words.
inline QByteArray HugeHeaderMetafile()
{
    WmfWriter w;
    w.WindowExt(200, 100);
    w.Brush(0, kRed);
    w.Select(0);
    w.Rectangle(10, 10, 90, 90);
    return w.File(200, 100, 100, 65535, 0xFFFFFFFFu);
}

// A bitmap that says it is 30 000 pixels a side at 32 bits, with no bits.
inline QByteArray HugeBitmapMetafile()
{
    WmfWriter w;
    w.WindowExt(200, 100);
    w.StretchDib(0, 0, 200, 100, 30000, 30000, DibHeader(30000, 30000, 32, 0, 0));
    return w.File(200, 100, 100, 0);
}

// Text that an SVG step would have read as markup naming a file.
inline QByteArray InjectionMetafile(const QByteArray& path)
{
    WmfWriter w;
    w.WindowExt(200, 100);
    w.TextOut(0, 0, "</text><image xlink:href=\"" + path + "\"/>");
    return w.File(200, 100, 100, 0);
}

// A frame as large as is shown (7 071 pixels a side at 96 per inch, just
// under 50 million pixels), filled again and again: its drawing runs out of
// its budget.
inline QByteArray BudgetMetafile()
{
    WmfWriter w;
    w.Brush(0, kRed);
    w.Select(0);
    for (int i = 0; i < 80; ++i)
        w.Rectangle(0, 0, 7071, 7071);
    return w.File(7071, 7071, 96, 1);
}

// Records that paint far more than they say: one pen 32 767 units wide,
// then count shapes of one unit each (a function of Rectangle, Ellipse,
// RoundRect, Arc, Chord or Pie), each of which the pen spreads over the
// whole picture of 1 024 x 768 pixels.
inline QByteArray FatPenMetafile(uint16_t function, int count)
{
    WmfWriter w;
    w.Pen(0, 32767, kBlack);
    w.Select(0);
    for (int i = 0; i < count; ++i) {
        const int x = i * 7 % 1000;
        const int y = i * 13 % 700;
        if (function == 0x0817 || function == 0x0830 || function == 0x081A)
            w.Record(function, {y, x + 1, y + 1, x, y + 1, x + 1, y, x});
        else if (function == 0x061C)
            w.Record(function, {1, 1, y + 1, x + 1, y, x});
        else
            w.Record(function, {y + 1, x + 1, y, x});
    }
    return w.File(1024, 768, 96, 1);
}
inline constexpr uint16_t kRectangle = 0x041B, kEllipse = 0x0418, kRoundRect = 0x061C,
                          kArc = 0x0817, kChord = 0x0830, kPie = 0x081A;

// 60 bytes asking for a picture of 16 384 x 16 384 units at 96 per inch:
// a gigabyte once made and filled.
inline QByteArray LargePictureMetafile()
{
    WmfWriter w;
    w.MapMode(8);
    w.Record(0x001E, {});  // save
    return w.File(16384, 16384, 96, 0);
}

// Damaged files: cut short, and a record longer than the file.
inline QByteArray CutShortMetafile() { return ShapesMetafile().left(60); }
inline QByteArray LongRecordMetafile()
{
    WmfWriter w;
    w.WindowExt(200, 100);
    w.RawRecord(0x7FFFFFFF, 0x041B, WmfWriter::Word(0));
    return w.File(200, 100, 100, 0);
}

// Every fixture by the name it has in the fuzzer's seed corpus.
inline QList<QPair<QString, QByteArray>> MetafileFixtures()
{
    return {
        {QStringLiteral("shapes.wmf"), ShapesMetafile()},
        {QStringLiteral("polyline.wmf"), PolylineMetafile()},
        {QStringLiteral("text.wmf"), TextMetafile()},
        {QStringLiteral("bitmap.wmf"), BitmapMetafile()},
        {QStringLiteral("mapping.wmf"), MappingMetafile()},
        {QStringLiteral("curves.wmf"), CurvesMetafile()},
        {QStringLiteral("hang-run-length-bitmap.wmf"), RunLengthBombMetafile()},
        {QStringLiteral("alloc-header.wmf"), HugeHeaderMetafile()},
        {QStringLiteral("alloc-bitmap.wmf"), HugeBitmapMetafile()},
        {QStringLiteral("injection.wmf"), InjectionMetafile("/tmp/kvl-fifo")},
        {QStringLiteral("budget.wmf"), BudgetMetafile()},
        // Small versions of the fat-pen files: their mutations grow them.
        {QStringLiteral("fat-pen-rectangles.wmf"), FatPenMetafile(kRectangle, 200)},
        {QStringLiteral("fat-pen-ellipses.wmf"), FatPenMetafile(kEllipse, 200)},
        {QStringLiteral("fat-pen-pies.wmf"), FatPenMetafile(kPie, 200)},
        {QStringLiteral("large-picture.wmf"), LargePictureMetafile()},
        // Seeds that the fuzzer also shows at their real size: a byte 7 past
        // the closing record marks them.
        {QStringLiteral("real-size-fat-pen-rectangles.wmf"),
         FatPenMetafile(kRectangle, 2000) + '\x07'},
        {QStringLiteral("real-size-fat-pen-pies.wmf"), FatPenMetafile(kPie, 2000) + '\x07'},
        {QStringLiteral("real-size-large-picture.wmf"), LargePictureMetafile() + '\x07'},
        {QStringLiteral("real-size-budget.wmf"), BudgetMetafile() + '\x07'},
        {QStringLiteral("cut-short.wmf"), CutShortMetafile()},
        {QStringLiteral("long-record.wmf"), LongRecordMetafile()},
    };
}

}  // namespace kvltest
