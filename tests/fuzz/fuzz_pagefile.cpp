// A page file (D<frame>_<instance>.TMP) read back into a run's model, and
// the frame drawn, as the plotter does when it shows an earlier frame.

#include "runner/logic/OnlineDraw.h"
#include "tests/support/PlotRecordingCanvas.h"
#include "tests/fuzz/EngineInput.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A run of 20 steps over 10 hours in 2 frames: page 1 with two curves
    // on the left axis and one on the right, page 2 with one.
    kvlfuzz::EngineInput engine;
    double* s = engine.settings.data();
    s[0] = 0, s[1] = 10, s[2] = 0.5, s[14] = 2, s[15] = 5;
    s[5] = 2, s[6] = 1, s[7] = 0, s[8] = 10, s[9] = -1, s[10] = 1;
    s[25] = 1, s[27] = 0, s[28] = 100;
    engine.Fill(nullptr, 0);
    korval::PlotModel model = korval::BuildPlotModel(engine.Buffers());
    QString error;
    if (!korval::ReadPageBytes(kvlfuzz::Bytes(data, size), model, &error))
        return 0;
    for (int page = 1; page <= model.PageCount; ++page) {
        model.CurPage = page;
        korval::PlotView view;
        korval::RecordingCanvas canvas;
        korval::PlotPainter painter(model, view, canvas, 0.5L);
        painter.Layout();
        painter.Paint(5, false);
    }
    return 0;
}
