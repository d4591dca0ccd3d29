#pragma once

// The shell's main window as start-up makes it, for tests that drive its
// commands: created and shown in the chosen personality.

#include "platform/qt/ScriptedDialogs.h"
#include "app/KVLSHL.h"
#include "app/WindowOpener.h"
#include "shell/logic/Globals.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace kvltest {

// Makes the main window in programDir (see FreshProgramDir); nullptr when
// it could not be made. The working directory becomes workDir when one is
// given. A size given is the window's before it shows.
inline std::unique_ptr<kvl::TKVLSHELLFORM> MakeMainWindow(const QString& programDir, bool formik,
                                                          const QString& workDir = QString(),
                                                          const QSize& size = QSize())
{
    kvl::FormikMode = formik;
    kvl::ProgramDir = programDir;
    auto window = std::make_unique<kvl::TKVLSHELLFORM>();
    if (!window->FormCreate())
        return nullptr;
    window->CreateLongLivedDialogs();
    if (size.isValid())
        window->resize(size);
    window->show();
    if (!workDir.isEmpty())
        QDir::setCurrent(workDir);
    return window;
}

// The main window's children of one window class, in the window order.
template <class Window>
QList<Window*> ChildrenOf(kvl::TKVLSHELLFORM& window)
{
    QList<Window*> list;
    for (kvl::TChildForm* child : window.Children()) {
        if (auto* w = qobject_cast<Window*>(child))
            list.append(w);
    }
    return list;
}

// The table window of the main window, or nullptr when none is open.
inline kvl::TTableForm* TableOf(kvl::TKVLSHELLFORM& window)
{
    return ChildrenOf<kvl::TTableForm>(window).value(0);
}

// The texts of the message boxes that script answered, in order.
inline QStringList Messages(const kvl::ScriptedDialogs& script)
{
    QStringList list;
    for (const auto& record : script.records()) {
        if (record.kind == QLatin1String("message"))
            list.append(record.text);
    }
    return list;
}

// The fixture of a test class that drives the main window: a program
// directory with the default settings, a working directory, the window, and
// the dialog seam answered by script. The class inherits it beside QObject
// and calls it from its own slots: InstallScript from initTestCase,
// ReleaseScript from cleanupTestCase, FreshStart from init.
class ShellFixture {
protected:
    QTemporaryDir programDir;
    QTemporaryDir work;
    kvl::ScriptedDialogs script;
    std::unique_ptr<kvl::TKVLSHELLFORM> window;

    ~ShellFixture() = default;

    QString W(const QString& name) const { return work.filePath(name); }

    void InstallScript() { kvl::setDialogs(&script); }
    void ReleaseScript()
    {
        window.reset();
        kvl::setDialogs(nullptr);
    }

    // Before each test: no window, no answers or records, no directories
    // that an earlier test's runs set, a fresh program directory and an
    // empty working directory. False when the program directory could not
    // be made.
    bool FreshStart()
    {
        window.reset();
        script.clear();
        for (QString& dir : kvl::DirectorySettings.Directories)
            dir.clear();
        if (!FreshProgramDir(programDir.path()))
            return false;
        QDir(work.path()).removeRecursively();
        QDir().mkpath(work.path());
        return true;
    }

    // Makes the main window in the program directory and works in the
    // working directory; false when the window could not be made.
    bool OpenWindow(bool formik = false, const QSize& size = QSize())
    {
        window.reset();
        window = MakeMainWindow(programDir.path(), formik, work.path(), size);
        return bool(window);
    }
    // The same within a test, which fails when the window cannot be made.
    void MakeWindow(bool formik = false) { QVERIFY(OpenWindow(formik)); }

    // Makes the main window the active window, as the user has it: keys and
    // the focus need that. False when it did not become active.
    bool ActivateWindow()
    {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    // Copies a file of the examples directory into the working directory,
    // over one of that name; the test fails when it cannot.
    void CopyExample(const QString& name)
    {
        QFile::remove(W(name));
        QVERIFY(QFile::copy(QStringLiteral(KVL_SOURCE_DIR "/examples/") + name, W(name)));
    }
};

}  // namespace kvltest
