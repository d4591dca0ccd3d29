// The example input form is a deck the engine runs as it stands: the real
// KORVAL.exe from a copy of the distribution runs examples/FORMDEMO.KVD, and
// the outputs show the groups that its marks leave switched on.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/TestFiles.h"

namespace {

QString Examples()
{
    return QDir::cleanPath(QStringLiteral(KVL_TEST_DATA "/../../../examples"));
}

QList<QByteArray> DataLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

class FormDemoRun : public QObject {
    Q_OBJECT

private slots:
    void exampleFormRunsOnTheEngine()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(kvltest::CopyDistribution(dir.path()));
        for (const char* name : {"FORMDEMO.KVD", "MATERIAL.LIS"})
            QVERIFY(QFile::copy(Examples() + QLatin1Char('/') + QLatin1String(name),
                                dir.filePath(QLatin1String(name))));

        QProcess runner;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KVL_DIALOG_LOG"), dir.filePath(QStringLiteral("dialogs.log")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        runner.setProcessEnvironment(env);
        runner.setWorkingDirectory(dir.path());
        runner.start(dir.filePath(QStringLiteral("KORVAL.exe")),
                     {QStringLiteral("FORMDEMO.KVD"), QStringLiteral("/N")});
        QVERIFY(runner.waitForFinished(60000));
        QCOMPARE(runner.exitCode(), 0);
        QCOMPARE(QFile(dir.filePath(QStringLiteral("dialogs.log"))).size(), 0);

        // 48 hours in half-hour steps, both ends included.
        const QList<QByteArray> rows = DataLines(dir.filePath(QStringLiteral("FORMDEMO.O1")));
        QCOMPARE(rows.size(), 1 + 97);
        QCOMPARE(rows.at(0).simplified(), QByteArray("TIME TSTORE QLOSS"));
        // The small store of water loses heat (the heat-loss group is on):
        // 60 C at the start, 15 W/K x 40 K of loss, cooler after two days.
        const QList<QByteArray> first = rows.at(1).simplified().split(' ');
        QCOMPARE(first.at(1).toDouble(), 60.0);
        QCOMPARE(first.at(2).toDouble(), 600.0);
        const double last = rows.constLast().simplified().split(' ').at(1).toDouble();
        QVERIFY(last > 20.0 && last < 60.0);
    }
};

QTEST_MAIN(FormDemoRun)
#include "formdemo_qtest.moc"
