// Windows that fit what they show: the find and replace dialogs show their
// whole contents under a window manager, and a long name in the recent-file
// list does not make the File menu as wide as the screen.

#include "platform/qt/ScriptedDialogs.h"
#include "shell/EditorU.h"
#include "shell/FindDialogs.h"
#include "shell/logic/Globals.h"

#include <QAction>
#include <QFile>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QFontMetrics>
#include <QtTest>

#include "tests/support/ShellWindow.h"
#include "tests/support/TestFiles.h"

using namespace kvl;

class WindowFitTest : public QObject, public kvltest::ShellFixture {
    Q_OBJECT

private slots:
    void initTestCase() { InstallScript(); }
    void cleanupTestCase() { ReleaseScript(); }
    void init() { QVERIFY(FreshStart()); }

    // Each dialog, once shown by its menu command, is at least as large as
    // its contents need: every button lies wholly inside it.
    void searchDialogsShowTheirWholeContents_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Edit > Find") << "Find1";
        QTest::newRow("Edit > Replace") << "Replace1";
    }
    void searchDialogsShowTheirWholeContents()
    {
        QFETCH(QString, command);
        MakeWindow();
        QVERIFY(kvltest::WriteFile(W("heat.dck"), "SIMULATION 0 1 1\r\nEND\r\n"));
        QVERIFY(window->ReadaFile(W("heat.dck")));
        auto* form = qobject_cast<TEditForm*>(window->ActiveChild());
        QVERIFY(form);
        window->findChild<QAction*>(command)->trigger();
        QDialog* dialog = command == QLatin1String("Find1")
                              ? static_cast<QDialog*>(form->Editor->FindDialog)
                              : form->Editor->ReplaceDialog;
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The window manager's frame settles.
        QTRY_VERIFY(dialog->frameGeometry() != dialog->geometry()
                    || QGuiApplication::platformName() != QLatin1String("xcb"));
        QCOMPARE(dialog->size(), dialog->sizeHint());
        // A window of a fixed size gets no resize strip below its contents:
        // the frame below is as thin as the frame beside.
        const QRect frame = dialog->frameGeometry();
        const QRect client = dialog->geometry();
        QVERIFY2(frame.bottom() - client.bottom() <= client.left() - frame.left(),
                 qPrintable(QStringLiteral("frame %1 px below, %2 px beside")
                                .arg(frame.bottom() - client.bottom())
                                .arg(client.left() - frame.left())));
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->isVisible())
                QVERIFY(dialog->rect().contains(button->geometry()));
        }
    }

    // A name of 255 bytes in the recent list: the File menu shows it with
    // its middle left out, no wider than a menu is; the whole name stands in
    // the status line and the tooltip, and the item still opens it.
    void aLongRecentNameIsShownElided()
    {
        MakeWindow();
        const QString name = W(QString(251, QLatin1Char('n')) + QStringLiteral(".txt"));
        QVERIFY(kvltest::WriteFile(name, "text\r\n"));
        QVERIFY(window->ReadaFile(name));
        const QList<QAction*> items = window->RecentFileItems();
        QCOMPARE(items.size(), 1);
        QAction* item = items.first();
        QVERIFY(item->text().startsWith(QStringLiteral("1. ") + work.path().left(8)));
        QVERIFY(item->text().contains(QChar(0x2026)));
        QVERIFY(item->text().endsWith(QStringLiteral("nnn.txt")));
        QCOMPARE(item->statusTip(), name);
        QCOMPARE(item->toolTip(), name);
        // The name whole would take some 260 characters.
        const int hundredColumns = QFontMetrics(window->File1->font()).horizontalAdvance(
            QString(100, QLatin1Char('x')));
        QVERIFY2(window->File1->sizeHint().width() < hundredColumns,
                 qPrintable(QString::number(window->File1->sizeHint().width())));
        window->Children().first()->close();
        item->trigger();
        QCOMPARE(window->ActiveChild()->FileName(), name);
    }
};

QTEST_MAIN(WindowFitTest)
#include "windowfit_qtest.moc"
