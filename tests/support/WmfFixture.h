#pragma once

// A small Windows metafile made by the tests themselves: a placeable header
// (its rectangle gives the picture's size), a red filled rectangle with a
// black border and a blue filled ellipse.

#include <QByteArray>
#include <QList>

#include <cstdint>

namespace kvltest {

class WmfWriter {
public:
    void Record(uint16_t function, const QList<int>& params)
    {
        const uint32_t words = 3 + uint32_t(params.size());
        records_ += Dword(words) + Word(function);
        for (int p : params)
            records_ += Word(uint16_t(int16_t(p)));
        maxRecord_ = std::max(maxRecord_, words);
    }
    // The whole file: the placeable header with the rectangle in units of
    // unitsPerInch, the metafile header and the records with the closing one.
    QByteArray File(int width, int height, int unitsPerInch, int objects)
    {
        Record(0x0000, {});  // end of the metafile
        QByteArray header = Word(1) + Word(9) + Word(0x0300)
                            + Dword(uint32_t(9 + records_.size() / 2)) + Word(uint16_t(objects))
                            + Dword(maxRecord_) + Word(0);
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

private:
    QByteArray records_;
    uint32_t maxRecord_ = 3;
};

// Colours of the fixture, as COLORREF words (low word red and green, high
// word blue).
inline QList<int> ColorRef(int r, int g, int b) { return {r | (g << 8), b}; }

// 200 x 100 logical units at 100 units per inch: 2 x 1 inches, so 192 x 96
// pixels on a 96 dpi screen. Left half: a red rectangle; right half: a blue
// ellipse.
inline QByteArray ShapesMetafile()
{
    WmfWriter w;
    w.Record(0x020B, {0, 0});        // window origin (y, x)
    w.Record(0x020C, {100, 200});    // window extent (y, x)
    w.Record(0x02FC, QList<int>{0} + ColorRef(255, 0, 0) + QList<int>{0});   // red brush
    w.Record(0x012D, {0});
    w.Record(0x02FA, QList<int>{0, 1, 0} + ColorRef(0, 0, 0));               // black pen
    w.Record(0x012D, {1});
    w.Record(0x041B, {90, 90, 10, 10});       // rectangle (bottom, right, top, left)
    w.Record(0x02FC, QList<int>{0} + ColorRef(0, 0, 255) + QList<int>{0});   // blue brush
    w.Record(0x012D, {2});
    w.Record(0x0418, {90, 190, 10, 110});     // ellipse (bottom, right, top, left)
    return w.File(200, 100, 100, 3);
}

}  // namespace kvltest
