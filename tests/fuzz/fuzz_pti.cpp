// The online plotter's settings file (.PTI).

#include "runner/logic/OnlinePlot.h"
#include "tests/fuzz/FuzzInput.h"

// Feeds each input to ParsePlotSettings on a fresh settings object; the result and the error text
// are ignored, so only crashes count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    korval::PlotSettingsFile settings;
    QString error;
    korval::ParsePlotSettings(kvlfuzz::Bytes(data, size), settings, &error);
    return 0;
}
