// Plot-data and output files (.PLT, .O*) as the plot windows read them.

#include "shell/plots/logic/PlotData.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = kvlfuzz::WriteInput(QStringLiteral("D.PLT"), kvlfuzz::Bytes(data, size));
    const kvl::TPlotData plot = kvl::ReadPlotData(path);
    if (plot.Columns < 0 || plot.Columns > kvl::MaxPlotColumns || plot.Rows < 0)
        __builtin_trap();
    // Read a few bytes at a time, the file reads the same: rows, CR LF pairs
    // and values cut at every place.
    const kvl::TPlotData pieces = kvl::ReadPlotData(path, 0, 7);
    if (pieces.Rows != plot.Rows || pieces.Labels != plot.Labels || pieces.Units != plot.Units
        || pieces.ColData != plot.ColData || pieces.Warning != plot.Warning)
        __builtin_trap();
    return 0;
}
