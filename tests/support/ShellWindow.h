#pragma once

// The shell's main window as start-up makes it, for tests that drive its
// commands: created and shown in the chosen personality.

#include "shell/KVLSHL.h"
#include "shell/logic/Globals.h"
#include "tests/support/TestFiles.h"

#include <QDir>

#include <memory>

namespace kvltest {

// Makes the main window in programDir (see FreshProgramDir); nullptr when
// it could not be made. The working directory becomes workDir when one is
// given.
inline std::unique_ptr<kvl::TKVLSHELLFORM> MakeMainWindow(const QString& programDir, bool formik,
                                                          const QString& workDir = QString())
{
    kvl::FormikMode = formik;
    kvl::ProgramDir = programDir;
    auto window = std::make_unique<kvl::TKVLSHELLFORM>();
    if (!window->FormCreate())
        return nullptr;
    window->CreateLongLivedDialogs();
    window->show();
    if (!workDir.isEmpty())
        QDir::setCurrent(workDir);
    return window;
}

}  // namespace kvltest
