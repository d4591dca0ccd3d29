// Every kind of file that the shell and the runner write, saved on a disk
// with no room left: each save fails, says so with the file's name, and
// leaves the old file whole with no temporary file beside it. The disk is a
// small tmpfs filled to the last page, so the test runs only as root (as CI
// does) and skips otherwise.

#include "forms/logic/FormWriter.h"
#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "runner/logic/RunnerStartup.h"
#include "shell/EditorU.h"
#include "shell/SetupDlg.h"
#include "shell/logic/Globals.h"
#include "shell/logic/SettingsFiles.h"
#include "shell/plots/Plotf.h"
#include "shell/tables/Table.h"
#include "shell/tables/logic/TableData.h"
#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

using namespace kvl;
using kvltest::ReadFile;
using kvltest::WriteFile;

class FullDiskTest : public QObject {
    Q_OBJECT

    ScriptedDialogs script;
    QTemporaryDir base;
    QString disk;
    bool mounted = false;

    QString P(const QString& name) const { return disk + QLatin1Char('/') + name; }

    // Every file on the disk but the filler, with its bytes.
    QMap<QString, QByteArray> Snapshot() const
    {
        QMap<QString, QByteArray> files;
        for (const QString& name : QDir(disk).entryList(QDir::Files | QDir::Hidden))
            if (name != QLatin1String("filler"))
                files.insert(name, ReadFile(P(name)));
        return files;
    }

    // Writes a filler file until the disk refuses another byte.
    void FillDisk()
    {
        QFile filler(P(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
    }

    // The last message names the file and the reason.
    void CheckReported(const QString& start, const QString& name)
    {
        QVERIFY(!script.records().isEmpty());
        const QString text = script.records().last().text;
        QVERIFY2(text.startsWith(start) && text.contains(name)
                     && text.contains(QStringLiteral("No space left on device")),
                 qPrintable(text));
        QCOMPARE(script.records().last().caption, QStringLiteral("Error"));
    }

private slots:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("mounting the small full disk needs root");
        disk = base.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(disk));
        if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=512k") != 0)
            QSKIP(qPrintable(QStringLiteral("no tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno))));
        mounted = true;
        setDialogs(&script);
    }

    void cleanupTestCase()
    {
        setDialogs(nullptr);
        if (mounted)
            ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
    }

    void everyKindKeepsItsOldFile()
    {
        // The old files, written while there is room.
        QVERIFY(QFile::copy(QStringLiteral(KVL_DIST_DIR "/KVLSHELL.DFT"), P("KVLSHELL.DFT")));
        QVERIFY(QFile::copy(QStringLiteral(KVL_DIST_DIR "/CNFGKV.KVL"), P("CNFGKV.KVL")));
        QVERIFY(WriteFile(P("CNFGKV.BAK"), "older flags\r\nN\r\nN\r\n"));
        QVERIFY(WriteFile(P("KVLSHELL.FNL"), "/d/OLD.DCK\r\n"));
        QVERIFY(WriteFile(P("KORVAL.INI"), "/d\r\n.DCK\r\n10 20\r\n0\r\n1 2 300 200\r\n"));
        QVERIFY(WriteFile(P("OLD.DCK"), "SIMULATION 0 1 0.1\r\nCONSTANTS\r\nA = 1\r\n"));
        QVERIFY(WriteFile(P("FORM.KVD"), "T = 1\r\n"));
        QVERIFY(WriteFile(P("FORM.BAK"), "T = 0\r\n"));
        TTableFile table;
        table.DeckFile = P("OLD.DCK");
        table.ColCount = 2;
        table.RowCount = 3;
        table.RunFiles = {QString(), QString(), QString()};
        table.Columns.push_back(NewTableColumn(1, QStringLiteral("A"), 2));
        table.Columns[0].Values = {0, 1.5L, 2.5L};
        QVERIFY(WriteFile(P("OLD.TBL"), EncodeTableFile(table)));

        auto window = kvltest::MakeMainWindow(disk, false);
        QVERIFY(window);
        window->FileNameList.append(P("NEW.DCK"));
        auto* area = window->findChild<QMdiArea*>();
        QVERIFY(area);
        auto* editor = new TEditForm(*window);
        area->addSubWindow(editor);
        QVERIFY(editor->Open(P("OLD.DCK")));
        editor->show();
        auto* plot = new TPlotForm(*window);
        area->addSubWindow(plot);
        QVERIFY(plot->Save(P("OLD.KVP")));
        auto* tableForm = new TTableForm(*window, 0, 0);
        area->addSubWindow(tableForm);
        QVERIFY(tableForm->ReadTable(P("OLD.TBL")));

        FillDisk();
        const QMap<QString, QByteArray> before = Snapshot();
        QVERIFY(before.value(QStringLiteral("OLD.KVP")).size() > 0);
        script.clear();

        // The deck in its text window: the window stays modified.
        editor->Editor->appendPlainText(QStringLiteral("B = 2"));
        QVERIFY(!editor->Save());
        QVERIFY(editor->IsModified());
        CheckReported(QStringLiteral("Cannot save file"), P("OLD.DCK"));

        // The saved plot.
        plot->PlotDef.XTitle = QStringLiteral("changed");
        QVERIFY(!plot->Save(P("OLD.KVP")));
        CheckReported(QStringLiteral("Cannot save file"), P("OLD.KVP"));

        // The table.
        QVERIFY(!tableForm->SaveTable(P("OLD.TBL")));
        CheckReported(QStringLiteral("Cannot save table file"), P("OLD.TBL"));

        // Setup's Store: the run flags (with their backup) and the settings.
        script.clear();
        {
            TSetupDlg setup;
            setup.StoreClick();
        }
        QCOMPARE(script.records().size(), 2);
        // The disk has no room for the backup, which is written first: the
        // message names it, and the flags file is kept.
        QVERIFY2(script.records()[0].text.contains(P("CNFGKV.BAK")),
                 qPrintable(script.records()[0].text));
        QVERIFY(script.records()[0].text.contains(QStringLiteral("CNFGKV.KVL was kept")));
        QVERIFY(script.records()[0].text.contains(QStringLiteral("No space left on device")));
        CheckReported(QStringLiteral("The settings could not be stored in "), P("KVLSHELL.DFT"));

        // The input form, whose backup comes first.
        kvl::TWriteRequest form;
        form.FormFile = form.Target = P("FORM.KVD");
        form.Source = QStringList{QStringLiteral("T = 1")};
        const kvl::TWriteResult written = kvl::WriteFormFile(form);
        QVERIFY(!written.Ok);
        QCOMPARE(written.Message, QStringLiteral("Unable to rename ") + P("FORM.KVD") + QStringLiteral(" to ")
                              + P("FORM.BAK"));

        // The runner's placement file.
        QString error;
        QVERIFY(!korval::WriteKorvalIni(P("KORVAL.INI"), korval::KorvalIni{}, &error));
        QCOMPARE(error, QStringLiteral("No space left on device"));

        // The recent-file list, written when the shell closes.
        script.clear();
        window.reset();
        CheckReported(QStringLiteral("The recent-file list could not be written to "),
                      P("KVLSHELL.FNL"));

        // Every old file whole, and no temporary file left.
        const QMap<QString, QByteArray> after = Snapshot();
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
    }
};

QTEST_MAIN(FullDiskTest)
#include "fulldisk_qtest.moc"
