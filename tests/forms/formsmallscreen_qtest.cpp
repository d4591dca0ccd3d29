// An input form on a screen only 640 pixels wide: the window is maximized
// and the value boxes stay where the reader put them, right after their
// labels. The offscreen platform is given such a screen before the
// application starts.

#include "forms/FormControls.h"
#include "forms/Formik.h"
#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "tests/support/ShellWindow.h"
#include "shell/logic/Globals.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kvl;

class FormSmallScreen : public QObject {
    Q_OBJECT

private:
    QTemporaryDir programDir;
    QTemporaryDir work;
    ScriptedDialogs script;

private slots:
    // Every dialog goes through the scripted dialogs, so the test can later check that opening the
    // form raised no message at all.
    void initTestCase() { setDialogs(&script); }
    void cleanupTestCase() { setDialogs(nullptr); }

    void formIsMaximizedWithoutValueColumn()
    {
        // This width comes from the screen description that main hands to the offscreen platform;
        // everything below assumes the narrow screen.
        QCOMPARE(QGuiApplication::primaryScreen()->size().width(), 640);
        QVERIFY(QFile::copy(QStringLiteral(KVL_DIST_DIR "/KVLSHELL.DFT"),
                            programDir.filePath(QStringLiteral("KVLSHELL.DFT"))));
        FormikMode = true;
        ProgramDir = programDir.path();
        auto window = std::make_unique<TKVLSHELLFORM>();
        QVERIFY(window->FormCreate());
        window->CreateLongLivedDialogs();
        window->show();
        QDir::setCurrent(work.path());
        QFile file(work.filePath("SMALL.KVD"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The form holds a group with a heading, then one value, A, with its label "A label" and
        // its units. A is the last item read, so Items.back() is its entry.
        file.write("*|[G|A group\r\n*|*Inside\r\n*|]\r\nA = 1\r\n*|A label|m|ft|0|1|0|10|0\r\n");
        file.close();

        window->ReadaFile(file.fileName());
        auto* form = qobject_cast<TFORMIKForm*>(window->ActiveChild());
        QVERIFY(form);
        QCOMPARE(script.records().size(), 0);
        QVERIFY(form->windowState() & Qt::WindowMaximized);
        QVERIFY(form->ContentWidth > 100);
        TFormEntry* a = form->Items.back().get();
        const QFont font = TFORMIKForm::SlotFont(DefaultFormSlots(), 2);
        // The value box starts one character after its label: "A label" has 7 characters, so at an
        // average width of 7 pixels in the slot-2 font it sits at x = (7 + 1) * 7 = 56.
        QCOMPARE(a->ValueBox->x(),
                 (int(QStringLiteral("A label").size()) + 1) * TFORMIKForm::aveCharWidth(font));
        // The units box follows the value box with a gap of one average character of the slot-3
        // font.
        QCOMPARE(a->UnitsCtl->x(), a->ValueBox->x() + a->ValueBox->width()
                                       + TFORMIKForm::aveCharWidth(
                                           TFORMIKForm::SlotFont(DefaultFormSlots(), 3)));
    }
};

int main(int argc, char** argv)
{
    QTemporaryDir config;
    const QString path = config.filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // A 96 dpi screen with a device pixel ratio of 1 keeps widget positions in plain pixels, so
    // the comparisons above need no scaling.
    file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 640,
                   "height": 480, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    // The platform is chosen when QApplication is constructed, so this must come first. The config
    // directory lives until main returns, which keeps the file there for the whole run.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
    QApplication app(argc, argv);
    FormSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "formsmallscreen_qtest.moc"
