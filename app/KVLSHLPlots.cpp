// The Plot menu and saved plots in the main window.

#include "app/KVLSHL.h"
#include "app/WindowOpener.h"
#include "shell/logic/Lib1.h"
#include "shell/plots/ModPlot.h"
#include "shell/plots/PlotSetup.h"
#include "shell/plots/Plotf.h"

#include <QMdiArea>

namespace kvl {

void TKVLSHELLFORM::NewPlot1Click()
{
    if (!PlotSetup)
        return;
    PlotSetup->PlotFile = Opener->CurrentInputFile;
    PlotSetup->Overlay = false;
    PlotSetup->OverlayForm = nullptr;
    PlotSetup->Run();
    UpdateMenu();
}

void TKVLSHELLFORM::OverlayPlot1Click()
{
    QList<TPlotForm*> plots;
    for (TChildForm* child : Children()) {
        if (auto* plot = qobject_cast<TPlotForm*>(child))
            plots.append(plot);
    }
    if (plots.isEmpty() || !PlotSetup)
        return;
    if (plots.size() > 1) {
        // More than one plot: the last one is taken, after a warning beep.
        ErrorBeep();
        ErrorBeep();
    }
    PlotSetup->PlotFile = Opener->PlotDataFile;
    PlotSetup->OverlayForm = plots.last();
    PlotSetup->Overlay = true;
    PlotSetup->Run();
    UpdateMenu();
}

void TKVLSHELLFORM::ModifyPlot1Click()
{
    auto* plot = qobject_cast<TPlotForm*>(ActiveChild());
    if (!plot || plot->Tag != PlotWindow)
        return;
    TModPlot dialog(this);
    dialog.PlotForm = plot;
    dialog.Run();
}

}  // namespace kvl
