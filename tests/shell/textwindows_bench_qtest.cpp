// How long the editor takes to open, search and save a deck of 200 000
// lines. It prints the times; it asserts only that the search finds the last
// line and the deck comes back whole.

#include "platform/Dialogs.h"
#include "shell/EditorU.h"
#include "shell/FindDialogs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using namespace kvl;

class TextWindowsBench : public QObject {
    Q_OBJECT

    ScriptedDialogs script;

private slots:
    void initTestCase() { setDialogs(&script); }
    void cleanupTestCase() { setDialogs(nullptr); }

    void openAndSaveLargeDeck()
    {
        constexpr int Lines = 200000;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("large.dck"));
        QByteArray bytes;
        bytes.reserve(Lines * 48);
        for (int i = 0; i < Lines; ++i) {
            bytes += "UNIT " + QByteArray::number(i) + " TYPE " + QByteArray::number(i % 97) +
                     "\tPARAMETERS 3 1.5E+02 \xe9\xa0 2\r\n";
        }
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }

        TEditForm form;
        QElapsedTimer timer;
        bool opened = false;
        bool saved = false;
        qint64 openMs = 0;
        qint64 findMs = 0;
        qint64 saveMs = 0;
        form.FindDialog->SetFindText(QStringLiteral("unit 199999 "));
        QBENCHMARK_ONCE {
            timer.start();
            opened = form.Open(path);
            openMs = timer.restart();
            form.Find();
            findMs = timer.restart();
            saved = form.Save();
            saveMs = timer.elapsed();
        }
        QVERIFY(opened);
        QVERIFY(saved);
        qInfo("200000-line deck: open %lld ms, find in the last line %lld ms, save %lld ms",
              openMs, findMs, saveMs);
        QCOMPARE(form.Editor->textCursor().blockNumber(), Lines - 1);
        QCOMPARE(script.beeps(), 0);
        QCOMPARE(form.Editor->document()->blockCount(), Lines);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == bytes);
        QVERIFY(script.records().isEmpty());
    }
};

QTEST_MAIN(TextWindowsBench)
#include "textwindows_bench_qtest.moc"
