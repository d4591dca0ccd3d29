// How long a deck of 200 000 lines takes to open, search and save, and to
// open through the open command to a settled window beside a small deck.
// It prints the times; it asserts only that the search finds the last line
// and the deck comes back whole.

#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/EditorU.h"
#include "shell/FindDialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include "tests/support/ShellWindow.h"
#include "tests/support/HeapName.h"
#include "tests/support/TestFiles.h"

using namespace kvl;

namespace {

constexpr int LargeLines = 200000;

// A deck of the given number of lines, with a tab and two bytes beyond
// ASCII on each line.
QByteArray DeckBytes(int lines)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(lines) * 48);
    for (int i = 0; i < lines; ++i) {
        bytes += "UNIT " + QByteArray::number(i) + " TYPE " + QByteArray::number(i % 97) +
                 "\tPARAMETERS 3 1.5E+02 \xe9\xa0 2\r\n";
    }
    return bytes;
}

// Lets the window do what it has queued, then paints it, as a window that
// the user sees has done.
void Settle(QWidget& window)
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    window.repaint();
}

}  // namespace

class TextWindowsBench : public QObject {
    Q_OBJECT

    ScriptedDialogs script;

private slots:
    void initTestCase() { setDialogs(&script); }
    void cleanupTestCase() { setDialogs(nullptr); }

    void openAndSaveLargeDeck()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("large.dck"));
        const QByteArray bytes = DeckBytes(LargeLines);
        QVERIFY(kvltest::WriteFile(path, bytes));

        TEditForm form;
        QElapsedTimer timer;
        bool opened = false;
        bool saved = false;
        qint64 openMs = 0;
        qint64 findMs = 0;
        qint64 saveMs = 0;
        form.Editor->FindDialog->SetFindText(QStringLiteral("unit 199999 "));
        QBENCHMARK_ONCE {
            timer.start();
            opened = form.Open(path);
            openMs = timer.restart();
            form.Editor->Find();
            findMs = timer.restart();
            saved = form.Save();
            saveMs = timer.elapsed();
        }
        QVERIFY(opened);
        QVERIFY(saved);
        qInfo("200000-line deck: open %lld ms, find in the last line %lld ms, save %lld ms",
              openMs, findMs, saveMs);
        QCOMPARE(form.Editor->textCursor().blockNumber(), LargeLines - 1);
        QCOMPARE(script.beeps(), 0);
        QCOMPARE(form.Editor->document()->blockCount(), LargeLines);
        QCOMPARE(kvltest::ReadFile(path), bytes);
        QVERIFY(script.records().isEmpty());
    }

    void largeDeckOpensToASettledWindow()
    {
        QTemporaryDir programDir;
        QTemporaryDir work;
        QVERIFY(kvltest::FreshProgramDir(programDir.path()));
        const QString small = work.filePath(QStringLiteral("small.dck"));
        const QString large = work.filePath(QStringLiteral("large.dck"));
        const QByteArray largeBytes = DeckBytes(LargeLines);
        QVERIFY(kvltest::WriteFile(small, DeckBytes(20)));
        QVERIFY(kvltest::WriteFile(large, largeBytes));
        auto window = kvltest::MakeMainWindow(programDir.path(), false, work.path());
        QVERIFY(window);
        window->resize(1280, 960);
        Settle(*window);

        const auto open = [&](const QString& path) {
            QElapsedTimer timer;
            timer.start();
            window->ReadaFile(path);
            Settle(*window);
            return timer.elapsed();
        };
        open(small);  // the first window of the run: fonts and styles load
        const qint64 smallMs = open(small);
        const qint64 largeMs = open(large);
        auto* editor = qobject_cast<TEditForm*>(window->activeChild());
        QVERIFY(editor);
        QCOMPARE(editor->Editor->document()->blockCount(), LargeLines);
        qInfo("heap: %s", kvltest::HeapName().c_str());
        qInfo("open to a settled window: 200000-line deck %lld ms, 20-line deck %lld ms; "
              "the large deck takes %lld ms more, %.1f times as long",
              largeMs, smallMs, largeMs - smallMs, double(largeMs) / double(qMax<qint64>(smallMs, 1)));
        // The deck saved unchanged comes back byte for byte.
        QVERIFY(editor->Save());
        QCOMPARE(kvltest::ReadFile(large), largeBytes);
        QVERIFY(script.records().isEmpty());
    }
};

QTEST_MAIN(TextWindowsBench)
#include "textwindows_bench_qtest.moc"
