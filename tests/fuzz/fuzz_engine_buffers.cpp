// The engine's buffers made into the online plotter's model, and the plot
// drawn on a recording canvas, as the runner does after the engine's first
// call.

#include "runner/logic/OnlineDraw.h"
#include "tests/support/PlotRecordingCanvas.h"
#include "tests/fuzz/EngineInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvlfuzz::EngineInput engine;
    if (!engine.Fill(data, size))
        return 0;
    korval::PlotModel model = korval::BuildPlotModel(engine.Buffers());
    model.StoreValues(engine.values.data());
    korval::PlotView view;
    korval::RecordingCanvas canvas;
    korval::PlotPainter painter(model, view, canvas, engine.settings[2]);
    painter.Layout();
    painter.Paint(engine.settings[0], false);
    return 0;
}
