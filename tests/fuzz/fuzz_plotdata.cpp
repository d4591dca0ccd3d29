// Plot-data and output files (.PLT, .O*) as the plot windows read them.

#include "shell/plots/logic/PlotData.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kvl::TPlotData plot =
        kvl::ReadPlotData(kvlfuzz::WriteInput(QStringLiteral("D.PLT"), kvlfuzz::Bytes(data, size)));
    if (plot.Columns < 0 || plot.Columns > kvl::MaxPlotColumns || plot.Rows < 0)
        __builtin_trap();
    return 0;
}
