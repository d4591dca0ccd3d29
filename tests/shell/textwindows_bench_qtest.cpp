// How long a deck of 200 000 lines takes to open, search and save, and to
// open through the open command to a settled window beside a small deck;
// what a search costs in a deck of 2 000 000 lines by how far it goes; and
// the text window's save beside a bare Qt program saving the same text. It
// prints the times; it asserts only that the searches find what they look
// for and the saved decks come back whole.

#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/EditorU.h"
#include "shell/FindDialogs.h"
#include "shell/logic/SearchBuffer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include "tests/support/FakeHost.h"
#include "tests/support/ShellWindow.h"
#include "tests/support/HeapName.h"
#include "tests/support/TestFiles.h"

#include <algorithm>
#include <optional>
#include <vector>

using namespace kvl;

namespace {

constexpr int LargeLines = 200000;

// A deck of the given number of lines, with a tab and two bytes beyond
// ASCII on each line, each line ended by lineEnd.
QByteArray DeckBytes(int lines, const QByteArray& lineEnd = "\r\n")
{
    QByteArray bytes;
    bytes.reserve(qsizetype(lines) * 48);
    for (int i = 0; i < lines; ++i) {
        bytes += "UNIT " + QByteArray::number(i) + " TYPE " + QByteArray::number(i % 97) +
                 "\tPARAMETERS 3 1.5E+02 \xe9\xa0 2" + lineEnd;
    }
    return bytes;
}

// The text of DeckBytes, as a window holds it.
QString DeckText(int lines)
{
    QByteArray bytes = DeckBytes(lines, "\n");
    bytes.chop(1);
    return QString::fromLatin1(bytes);
}

// The median of the times of several rounds of work, in milliseconds.
template <class Work>
double MedianMs(int rounds, Work work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// How a bare Qt program saves a text window's document: the plain text in
// Latin-1, each line followed by CR LF, written through QSaveFile.
bool BareQtSave(const QPlainTextEdit& edit, const QString& path)
{
    const QByteArray text = edit.toPlainText().toLatin1();
    QByteArray bytes;
    bytes.reserve(text.size() + 2 * edit.document()->blockCount());
    for (qsizetype at = 0; at <= text.size();) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        bytes.append(text.constData() + at, end - at).append("\r\n", 2);
        at = end + 1;
    }
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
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
    // The host of the windows the tests make on their own.
    kvltest::FakeHost host_;

    ScriptedDialogs script;
    std::optional<double> saveMs_;
    std::optional<double> bareSaveMs_;

private slots:
    void initTestCase() { setDialogs(&script); }
    void cleanupTestCase() { setDialogs(nullptr); }
    void init() { script.clear(); }

    void openAndSaveLargeDeck()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("large.dck"));
        const QByteArray bytes = DeckBytes(LargeLines);
        QVERIFY(kvltest::WriteFile(path, bytes));

        TEditForm form(host_);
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
            // A deck saved as it was read is not written: the save writes
            // the deck with its first letter in the other case.
            QTextCursor first(form.Editor->document());
            first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            first.insertText(first.selectedText().toUpper() == first.selectedText()
                                 ? first.selectedText().toLower()
                                 : first.selectedText().toUpper());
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
        QByteArray changed = bytes;
        changed[0] = 'u';  // the deck's first "UNIT"
        QCOMPARE(kvltest::ReadFile(path), changed);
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
        auto* editor = qobject_cast<TEditForm*>(window->ActiveChild());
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

    // A search reads the document only as far as it goes: a hit near the
    // caret costs next to nothing however long the deck, and Search Again
    // pays only for the way to the next hit. What every search paid before,
    // a copy of the whole document, is printed beside.
    void findCostsWhatItPassesOver()
    {
        constexpr int Lines = 2000000;
        TEditForm form(host_);
        LoadTextIntoEdit(form.Editor, DeckText(Lines));
        QTextDocument* document = form.Editor->document();
        QCOMPARE(document->blockCount(), Lines);
        QElapsedTimer timer;
        timer.start();
        const QString whole = document->toRawText();
        const double copyMs = double(timer.nsecsElapsed()) / 1e6;
        QVERIFY(whole.size() > 0);

        const auto find = [&](const QString& text, int options) {
            form.Editor->FindDialog->SetFindText(text);
            form.Editor->FindDialog->SetOptions(options);
            timer.restart();
            form.SearchAgain(true, false);
            return double(timer.nsecsElapsed()) / 1e6;
        };
        const double line6Ms = find(QStringLiteral("unit 5 "), frDown);
        QCOMPARE(form.Editor->textCursor().blockNumber(), 5);
        double againMs = 0;
        for (int k = 0; k < 5; ++k) {
            againMs = qMax(againMs, find(QStringLiteral("type 5\t"), frDown));
            QCOMPARE(form.Editor->textCursor().blockNumber(), 5 + 97 * k);
        }
        const double upMs = find(QStringLiteral("unit 3 "), 0);
        QCOMPARE(form.Editor->textCursor().blockNumber(), 3);
        const double lastMs = find(QStringLiteral("unit 1999999 "), frDown);
        QCOMPARE(form.Editor->textCursor().blockNumber(), Lines - 1);
        QCOMPARE(script.beeps(), 0);
        const double missMs = find(QStringLiteral("no such text"), frDown);
        QCOMPARE(script.beeps(), 1);
        qInfo("2000000-line deck: find on line 6 %.3f ms; Search Again to the next hit 97 lines"
              " on at most %.3f ms; up to line 4 %.3f ms; find in the last line from line 4 %.1f ms;"
              " a search that finds nothing after it %.3f ms; a copy of the whole document %.1f ms",
              line6Ms, againMs, upMs, lastMs, missMs, copyMs);
    }

    // The text window's save against a bare Qt program's, on one document of
    // 1 000 000 lines, each the median of several saves.
    void saveAgainstBareQt_data()
    {
        QTest::addColumn<bool>("bare");
        QTest::newRow("KVLSHELL") << false;
        QTest::newRow("bare Qt") << true;
    }
    void saveAgainstBareQt()
    {
        QFETCH(bool, bare);
        constexpr int Lines = 1000000;
        constexpr int Rounds = 15;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("large.dck"));
        const QByteArray bytes = DeckBytes(Lines);
        TEditForm form(host_);
        form.SetFileName(path);
        LoadTextIntoEdit(form.Editor, DeckText(Lines));
        // A text the window last wrote is not written again: each round
        // changes the case of the first letter, so that every save writes.
        const auto toggleFirstLetter = [&form] {
            QTextCursor cursor(form.Editor->document());
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            const QString letter = cursor.selectedText();
            cursor.insertText(letter == letter.toUpper() ? letter.toLower() : letter.toUpper());
        };
        bool saved = true;
        const double ms = MedianMs(Rounds, [&] {
            if (!bare)
                toggleFirstLetter();
            saved = (bare ? BareQtSave(*form.Editor, path) : form.Save()) && saved;
        });
        if (!bare && Rounds % 2 == 1) {
            toggleFirstLetter();
            saved = form.Save() && saved;
        }
        QVERIFY(saved);
        // The bare program writes non-breaking blanks as blanks; the window
        // keeps every byte.
        if (bare) {
            bareSaveMs_ = ms;
        } else {
            QCOMPARE(kvltest::ReadFile(path), bytes);
            saveMs_ = ms;
        }
        qInfo("1000000-line deck, save: %s %.1f ms (median of %d)", bare ? "bare Qt" : "KVLSHELL",
              ms, Rounds);
        if (saveMs_ && bareSaveMs_)
            qInfo("save: KVLSHELL %.1f ms, bare Qt %.1f ms: %.2f times the bare Qt program's",
                  *saveMs_, *bareSaveMs_, *saveMs_ / *bareSaveMs_);
        QVERIFY(script.records().isEmpty());
    }
};

QTEST_MAIN(TextWindowsBench)
#include "textwindows_bench_qtest.moc"
