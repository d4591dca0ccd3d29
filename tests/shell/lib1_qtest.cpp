/*
 * Drives CheckEditValue on a real line edit inside an active window, with scripted dialogs
 * installed so beeps and messages are recorded. Each row sets the edit's text and checks the value
 * and flag written back, then the focus and selection. A valid entry leaves focus on the other
 * edit with nothing selected. An invalid entry beeps once, shows no message, moves focus to the
 * checked edit and selects all of its text. Kind 0 accepts any number, while kind 1 also needs a
 * value strictly above the lower bound.
 */
#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/Lib1Widgets.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

class Lib1WidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void checkEditValue_data();
    void checkEditValue();

private:
    kvl::ScriptedDialogs seam_;
    QWidget* window_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QLineEdit* other_ = nullptr;
};

// A new window is built for every row so focus and selection start out the same. The wait for
// activation matters because hasFocus only reports true inside the active window. Focus starts on
// other_ so that a move to edit_ can be seen.
void Lib1WidgetsTest::init()
{
    seam_.clear();
    kvl::setDialogs(&seam_);
    window_ = new QWidget;
    auto* layout = new QVBoxLayout(window_);
    edit_ = new QLineEdit(window_);
    other_ = new QLineEdit(window_);
    layout->addWidget(edit_);
    layout->addWidget(other_);
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_));
    other_->setFocus();
}

void Lib1WidgetsTest::cleanup()
{
    // Deleting the window also deletes both edits it parents. The hook is then cleared so no later
    // code reaches the script.
    delete window_;
    kvl::setDialogs(nullptr);
}

void Lib1WidgetsTest::checkEditValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("lowBound");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");

    // Worked rows: 5 against bound 5 fails because the value must be strictly greater. 1 passes
    // under kind 0 despite bound 5. A trailing blank or a comma means the text is not a number.
    QTest::newRow("any number") << "-2.5e1" << 0 << 0.0 << true << -25.0;
    QTest::newRow("kind 0 ignores the bound") << "1" << 0 << 5.0 << true << 1.0;
    QTest::newRow("blanks before") << "  7" << 1 << 5.0 << true << 7.0;
    QTest::newRow("equal is not greater") << "5" << 1 << 5.0 << false << 0.0;
    QTest::newRow("below the bound") << "4.9" << 1 << 5.0 << false << 0.0;
    QTest::newRow("empty box") << "" << 1 << 5.0 << false << 0.0;
    QTest::newRow("empty box, any number") << "" << 0 << 0.0 << false << 0.0;
    QTest::newRow("not a number") << "1,5" << 0 << 0.0 << false << 0.0;
    QTest::newRow("blank after") << "7 " << 0 << 0.0 << false << 0.0;
}

void Lib1WidgetsTest::checkEditValue()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(double, lowBound);
    QFETCH(bool, ok);
    QFETCH(double, value);

    edit_->setText(text);
    edit_->deselect();
    // 99 and the inverted flag show that CheckEditValue writes both outputs. The value comes back
    // as 0 whenever the check fails.
    long double got = 99;
    bool gotOk = !ok;
    kvl::CheckEditValue(edit_, got, gotOk, kind, lowBound);

    QCOMPARE(gotOk, ok);
    QCOMPARE(double(got), value);
    QCOMPARE(seam_.beeps(), ok ? 0 : 1);
    QVERIFY(seam_.records().isEmpty());  // no message, only the beep
    if (ok) {
        QVERIFY(other_->hasFocus());
        QVERIFY(!edit_->hasSelectedText());
    } else {
        QTRY_VERIFY(edit_->hasFocus());
        QCOMPARE(edit_->selectedText(), text);
        // An empty edit has no selection, so selectionStart is -1 rather than 0.
        QCOMPARE(edit_->selectionStart(), text.isEmpty() ? -1 : 0);
    }
}

QTEST_MAIN(Lib1WidgetsTest)
#include "lib1_qtest.moc"
