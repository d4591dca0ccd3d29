// A saved plot (.KVP) read, then drawn whole on a canvas that only counts.

#include "shell/plots/logic/PlotDef.h"
#include "shell/plots/logic/PlotDraw.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

class CountingCanvas final : public kvl::TPlotCanvas {
public:
    long long calls = 0;
    void SetPen(kvl::PlotPenStyle, int, uint32_t) override { ++calls; }
    void SetBrush(uint32_t, bool) override { ++calls; }
    void Line(QPoint, QPoint) override { ++calls; }
    void Polygon(const QVector<QPoint>&) override { ++calls; }
    void Ellipse(const QRect&) override { ++calls; }
    void FillRect(const QRect&, uint32_t) override { ++calls; }
    void SetFont(const kvl::TPlotFont& font) override { size_ = font.Size; }
    int TextWidth(const QString& text) override { return int(text.size()) * (size_ / 2 + 1); }
    int TextHeight(const QString&) override { return size_ + 2; }
    void TextOut(int, int, const QString&) override { ++calls; }
    void ClipTo(const QRect&) override {}
    void ClipReset() override {}
    bool Visible(const QRect&) override { return true; }

private:
    int size_ = 12;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString caption;
    kvl::TPlotDef plot;
    if (kvl::DecodeSavedPlot(kvlfuzz::Bytes(data, size), caption, plot) != kvl::PlotReadResult::Ok)
        return 0;
    // What is accepted lies within the ranges the drawing and the dialogs
    // know: styles, symbols, colours, counts and limits.
    if (!kvl::PlotDrawable(plot))
        __builtin_trap();
    CountingCanvas canvas;
    kvl::DisplayPlot(plot, kvl::TPlotFrame{}, canvas);
    return 0;
}
