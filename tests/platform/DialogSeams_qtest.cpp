/*
 * Tests the dialog seam the programs show their windows through: kvl::dialogs() returns the
 * installed DialogSeam, and setDialogs(nullptr) brings back a default that answers each window
 * with its default. ScriptedDialogs answers from an in-memory queue and records each window.
 * FileScriptDialogs reads answers one line at a time from a file, which two seams on the same
 * files share in turn, and appends a "caption | text | buttons | answer" line per window to a log.
 * QtDialogs shows real Qt windows, driven here by zero-delay timers that find the active modal
 * widget once its loop runs.
 */
#include "platform/Dialogs.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A small dialog of the programs' kind: a box and OK/Cancel.
class NameDialog : public QDialog {
public:
    NameDialog()
    {
        setWindowTitle("Setup");
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        // The object name lets script handlers find the box with findChild.
        edit->setObjectName("name");
        buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        layout->addWidget(edit);
        layout->addWidget(buttons);
        // Refuses an empty name and stays open, as the programs' dialogs do.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            if (!edit->text().isEmpty())
                accept();
        });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    // Public so that tests and handlers can reach the box and the OK button directly.
    QLineEdit* edit;
    QDialogButtonBox* buttons;
};

// A dialog that tells the seam its text and its three buttons; each button
// counts its presses, and only OK and Store accept.
class ButtonsDialog : public QDialog {
public:
    ButtonsDialog()
    {
        setWindowTitle("Settings");
        // The seam records this text as the window's text; the file log writes its line break as a
        // backslash followed by n.
        kvl::setModalText(*this, "First\nSecond");
        // This list is what the seam records as the window's buttons, joined as OK,Store,Cancel.
        setProperty(kvl::kSeamButtonsProperty, QStringList{"OK", "Store", "Cancel"});
        auto* layout = new QVBoxLayout(this);
        for (const char* caption : {"&OK", "Store", "Cancel"}) {
            auto* button = new QPushButton(caption, this);
            layout->addWidget(button);
            connect(button, &QPushButton::clicked, this, [this, caption] {
                // The ampersand of &OK is removed, so pressed holds the plain captions the tests
                // compare against.
                pressed << QString(caption).remove('&');
                // Store accepts just as OK does; a Cancel press is only logged.
                if (pressed.last() != "Cancel")
                    accept();
            });
        }
    }
    QStringList pressed;
};

// A settings dialog whose Store shows a message through the seam (the file
// it writes is read-only), and whose OK stays disabled.
class StoreDialog : public QDialog {
public:
    StoreDialog()
    {
        setWindowTitle("Settings");
        setProperty(kvl::kSeamButtonsProperty, QStringList{"OK", "Store", "Cancel"});
        auto* layout = new QVBoxLayout(this);
        for (const char* caption : {"OK", "Store", "Cancel"}) {
            auto* button = new QPushButton(caption, this);
            layout->addWidget(button);
            connect(button, &QPushButton::clicked, this, [this, caption] {
                pressed << caption;
                // Store asks through kvl::dialogs(), the seam installed at that moment, while that
                // seam's runModal of this window has not yet returned. The window stays open, and
                // stored holds whether the answer was Ok.
                if (pressed.last() == QLatin1String("Store")) {
                    kvl::MessageRequest r;
                    r.caption = "Deck\nName";
                    r.text = "CNFGKV.KVL is read-only.";
                    stored = kvl::dialogs().message(r) == kvl::Ok;
                } else if (pressed.last() == QLatin1String("OK")) {
                    accept();
                }
            });
            // pressed is empty while the constructor runs, so the caption alone decides here: OK
            // starts disabled and stays that way.
            if (pressed.isEmpty() && QLatin1String(caption) == QLatin1String("OK"))
                button->setEnabled(false);
        }
    }
    QStringList pressed;
    // Set only by Store's message; a test reads it to see that the message was answered Ok.
    bool stored = false;
};

// Returns the log's lines, or an empty list when the file cannot be opened. The empty piece after
// the final newline is dropped, so each entry stands for one window.
QStringList readLog(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A Warning question with a fixed caption and text, so that log lines and records can be compared
// word for word.
kvl::MessageRequest question(kvl::Buttons buttons, kvl::Button defaultButton)
{
    kvl::MessageRequest r;
    r.caption = "KVLSHELL";
    r.text = "Deck has been changed.  Save it?";
    r.type = kvl::MessageType::Warning;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return r;
}

}  // namespace

// Each slot ending in _data fills the rows for the test slot of the same name, and QFETCH reads
// those rows once per run.
class DialogSeamsTest : public QObject {
    Q_OBJECT

private slots:
    void scriptedMessageAnswers_data();
    void scriptedMessageAnswers();
    void scriptedRecordsEveryKind();
    void scriptedModalHandlerFillsTheDialog();
    void defaultSeamAnswersDefaults();
    void fileSeamLogsAndAnswers();
    void fileSeamSharesTheScriptBetweenPrograms();
    void fileSeamIsChosenByTheEnvironment();
    void scriptedPrinterChoiceNamesAPdfFile();
    void modalWindowsPressTheButtonAnswered();
    void modalButtonsShowMessagesButDisabledOnesAreRefused_data();
    void modalButtonsShowMessagesButDisabledOnesAreRefused();
    void qtMessageBoxShowsCaptionTextAndButtons();
    void qtOpenDialogConvertsFilterAndIndex();
    void qtSaveDialogAsksOnlyForTheExactName_data();
    void qtSaveDialogAsksOnlyForTheExactName();
};

void DialogSeamsTest::scriptedMessageAnswers_data()
{
    QTest::addColumn<uint>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<QStringList>("queue");
    QTest::addColumn<int>("expected");
    // buttonsText is the record's list of the buttons offered, joined with commas.
    QTest::addColumn<QString>("buttonsText");

    const uint ync = kvl::Yes | kvl::No | kvl::Cancel;
    QTest::newRow("queued yes") << ync << int(kvl::Yes) << QStringList{"Yes"} << int(kvl::Yes)
                                << "Yes,No,Cancel";
    // A lower-case answer still names Cancel.
    QTest::newRow("queued cancel") << ync << int(kvl::Yes) << QStringList{"cancel"}
                                   << int(kvl::Cancel) << "Yes,No,Cancel";
    QTest::newRow("empty queue: default") << ync << int(kvl::No) << QStringList{}
                                          << int(kvl::No) << "Yes,No,Cancel";
    // Yes is queued but not offered, so the default OK is given instead.
    QTest::newRow("button not offered: default")
        << uint(kvl::Ok | kvl::Cancel) << int(kvl::Ok) << QStringList{"Yes"} << int(kvl::Ok)
        << "OK,Cancel";
    QTest::newRow("plain OK") << uint(kvl::Ok) << int(kvl::Ok) << QStringList{"OK"}
                              << int(kvl::Ok) << "OK";
}

void DialogSeamsTest::scriptedMessageAnswers()
{
    QFETCH(uint, buttons);
    QFETCH(int, defaultButton);
    QFETCH(QStringList, queue);
    QFETCH(int, expected);
    QFETCH(QString, buttonsText);

    kvl::ScriptedDialogs seam;
    for (const QString& a : queue)
        seam.answer(a);
    const kvl::Button got = seam.message(question(buttons, kvl::Button(defaultButton)));
    QCOMPARE(int(got), expected);
    QCOMPARE(seam.records().size(), 1);
    const auto& rec = seam.records().first();
    QCOMPARE(rec.kind, QString("message"));
    QCOMPARE(rec.caption, QString("KVLSHELL"));
    QCOMPARE(rec.text, QString("Deck has been changed.  Save it?"));
    QCOMPARE(rec.buttons, buttonsText);
    // The record's answer is the text of the button returned, not the queued word as it was typed.
    QCOMPARE(rec.answer, kvl::buttonText(kvl::Button(expected)));
    // Even the unusable Yes of the fourth row is taken off the queue, so nothing remains.
    QCOMPARE(seam.pendingAnswers(), 0);
}

void DialogSeamsTest::scriptedRecordsEveryKind()
{
    QTemporaryDir tmp;
    kvl::ScriptedDialogs seam;
    kvl::FileDialogRequest open;
    open.caption = "Open";
    open.filter = "Decks (*.dck)|*.DCK";
    open.filterIndex = 1;
    open.initialDir = tmp.path();
    open.defaultExt = "DCK";

    seam.answer("model");              // relative, no extension
    seam.answer("Cancel");             // save cancelled
    seam.answer("/abs/dir");           // directory
    seam.answer("typed text");         // input box
    seam.answer("Cancel");             // colour cancelled
    seam.answer("#ff0000");            // colour chosen
    seam.answer("Cancel");             // printer setup
    const auto opened = seam.openFile(open);
    // The relative name model is joined to initialDir and given defaultExt, which yields
    // <tmp>/model.DCK.
    QCOMPARE(opened.fileName, QDir(tmp.path()).filePath("model.DCK"));
    // The filter index asked for comes back unchanged.
    QCOMPARE(opened.filterIndex, 1);
    kvl::FileDialogRequest save = open;
    save.caption = "Save As";
    save.fileName = "old.dck";
    // A cancelled save gives a result that tests false.
    QVERIFY(!seam.saveFile(save));
    QCOMPARE(seam.chooseDirectory("Directory", "/start").value_or("none"), QString("/abs/dir"));
    QCOMPARE(seam.inputBox("Input", "Name:", "x").value_or("none"), QString("typed text"));
    // Two colour dialogs in a row take the next two answers: Cancel gives no value, and #ff0000
    // gives red.
    QVERIFY(!seam.chooseColor(Qt::blue, {}).has_value());
    QCOMPARE(seam.chooseColor(Qt::blue, {}).value_or(Qt::black), QColor(Qt::red));
    QVERIFY(!seam.printerSetup());
    // The queue is empty now: defaults.
    QCOMPARE(seam.inputBox("Input", "Name:", "kept").value_or("none"), QString("kept"));
    // With the queue empty, file dialogs cancel, while input boxes keep their default text.
    QVERIFY(!seam.openFile(open));
    // Beeps are counted separately and make no record, which leaves nine records for nine windows.
    seam.beep(25);
    seam.beep(25);

    QStringList kinds;
    QStringList answers;
    for (const auto& r : seam.records()) {
        kinds << r.kind;
        answers << r.answer;
    }
    QCOMPARE(kinds, (QStringList{"open", "save", "directory", "input", "color", "color",
                                 "printer", "input", "open"}));
    // A file dialog's recorded answer is the full path it returned; cancelled windows record
    // Cancel.
    QCOMPARE(answers, (QStringList{QDir(tmp.path()).filePath("model.DCK"), "Cancel", "/abs/dir",
                                   "typed text", "Cancel", "#ff0000", "Cancel", "kept",
                                   "Cancel"}));
    QCOMPARE(seam.records()[0].filter, open.filter);
    // A save record's text is the proposed file name.
    QCOMPARE(seam.records()[1].text, QString("old.dck"));
    QCOMPARE(seam.beeps(), 2);
}

void DialogSeamsTest::scriptedModalHandlerFillsTheDialog()
{
    kvl::ScriptedDialogs seam;
    NameDialog dialog;
    // The handler types a name and presses OK: the dialog accepts itself.
    seam.answerWith([](const kvl::ScriptedDialogs::Record& r, QDialog* d) {
        // The handler is given the window's record and the dialog, and drives the dialog itself.
        auto* edit = d->findChild<QLineEdit*>("name");
        // The record's caption is the window title, so the box reads "Setup name".
        edit->setText(r.caption + " name");
        static_cast<NameDialog*>(d)->buttons->button(QDialogButtonBox::Ok)->click();
        return QString();
    });
    // The dialog accepted itself, so runModal gives Ok.
    QCOMPARE(seam.runModal(dialog), kvl::Ok);
    QCOMPARE(dialog.edit->text(), QString("Setup name"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // OK pressed on an empty name: the dialog refuses and stays open.
    NameDialog refusing;
    seam.answerWith([](const kvl::ScriptedDialogs::Record&, QDialog* d) {
        static_cast<NameDialog*>(d)->buttons->button(QDialogButtonBox::Ok)->click();
        return QString();
    });
    // The refused OK leaves the dialog not accepted, which runModal reports as Cancel.
    QCOMPARE(seam.runModal(refusing), kvl::Cancel);

    NameDialog cancelled;
    seam.answer("Cancel");
    QCOMPARE(seam.runModal(cancelled), kvl::Cancel);
    // A queued Cancel rejects the dialog.
    QCOMPARE(cancelled.result(), int(QDialog::Rejected));

    NameDialog byDefault;
    QCOMPARE(seam.runModal(byDefault), kvl::Ok);
    // With nothing queued, the dialog ends accepted even though its name is empty, so this default
    // does not pass through the OK button's check.
    QCOMPARE(byDefault.result(), int(QDialog::Accepted));

    // There is one record for each of the four runModal calls, and the refused one is recorded
    // with the answer Cancel.
    QCOMPARE(seam.records().size(), 4);
    QCOMPARE(seam.records()[0].kind, QString("modal"));
    QCOMPARE(seam.records()[0].caption, QString("Setup"));
    QCOMPARE(seam.records()[1].answer, QString("Cancel"));
}

void DialogSeamsTest::defaultSeamAnswersDefaults()
{
    // nullptr installs the default seam: messages give their default button, file dialogs cancel
    // even with a proposed name, and choosing a directory gives no value.
    kvl::setDialogs(nullptr);
    QCOMPARE(kvl::dialogs().message(question(kvl::Yes | kvl::No, kvl::No)), kvl::No);
    kvl::FileDialogRequest r;
    r.fileName = "proposed.dck";
    QVERIFY(!kvl::dialogs().openFile(r));
    QVERIFY(!kvl::dialogs().chooseDirectory("Directory", "/").has_value());

    kvl::ScriptedDialogs seam;
    // Once installed, calls through kvl::dialogs() reach this seam; here that call is a beep.
    kvl::setDialogs(&seam);
    kvl::dialogs().beep(25);
    QCOMPARE(seam.beeps(), 1);
    kvl::setDialogs(nullptr);
    // Resetting to nullptr restores the default, so nothing is left pointing at this local seam.
    QVERIFY(&kvl::dialogs() != &seam);
}

void DialogSeamsTest::fileSeamLogsAndAnswers()
{
    QTemporaryDir tmp;
    const QString log = tmp.filePath("dialogs.log");
    const QString answers = tmp.filePath("answers.txt");
    // One answer per window, in order: No for the message, saved.dck for the save, Cancel for the
    // open, OK for the modal window and Maybe for the OK box.
    writeFile(answers, "No\r\n"               // a CR LF file works as well
                       "saved.dck\n"
                       "Cancel\n"
                       "OK\n"
                       "Maybe\n");
    kvl::FileScriptDialogs seam(log, answers);

    kvl::MessageRequest q = question(kvl::Yes | kvl::No | kvl::Cancel, kvl::Yes);
    q.text = "First line\r\nsecond line";
    // The CR LF ending the first answer line is stripped, so No matches; the CR LF inside the text
    // is logged as a backslash followed by n.
    QCOMPARE(seam.message(q), kvl::No);

    kvl::FileDialogRequest save;
    save.caption = "Save As";
    save.fileName = "old.dck";
    save.initialDir = tmp.path();
    save.filterIndex = 2;
    const auto saved = seam.saveFile(save);
    // The relative saved.dck is joined to initialDir, and the filter index comes back as asked.
    QCOMPARE(saved.fileName, QDir(tmp.path()).filePath("saved.dck"));
    QCOMPARE(saved.filterIndex, 2);

    kvl::FileDialogRequest open;
    open.caption = "Open";
    QVERIFY(!seam.openFile(open));

    NameDialog about;
    about.setWindowTitle("About KVLSHELL");
    // A window without a buttons list is logged with OK,Cancel and an empty text.
    QCOMPARE(seam.runModal(about), kvl::Ok);
    QCOMPARE(about.result(), int(QDialog::Accepted));

    seam.beep(25);   // not a window: not logged, takes no answer

    // "Maybe" is no button of an OK box: the default answers.
    QCOMPARE(seam.message(question(kvl::Ok, kvl::Ok)), kvl::Ok);
    // The answers have run out: default buttons, and file dialogs cancel.
    QCOMPARE(seam.message(question(kvl::Yes | kvl::No, kvl::No)), kvl::No);
    QVERIFY(!seam.chooseDirectory("Select directory", "/opt").has_value());
    QCOMPARE(seam.inputBox("Input", "Name:", "init").value_or("none"), QString("init"));

    // Each line reads caption | text | buttons | answer. A file dialog's text is its proposed
    // name, and the directory dialog's text is its start directory.
    const QStringList expected = {
        "KVLSHELL | First line\\nsecond line | Yes,No,Cancel | No",
        "Save As | old.dck | OK,Cancel | " + QDir(tmp.path()).filePath("saved.dck"),
        "Open |  | OK,Cancel | Cancel",
        "About KVLSHELL |  | OK,Cancel | OK",
        "KVLSHELL | Deck has been changed.  Save it? | OK | OK",
        "KVLSHELL | Deck has been changed.  Save it? | Yes,No | No",
        "Select directory | /opt | OK,Cancel | Cancel",
        "Input | Name: | OK,Cancel | init",
    };
    QCOMPARE(readLog(log), expected);
}

void DialogSeamsTest::fileSeamSharesTheScriptBetweenPrograms()
{
    // A program and the one it starts each build their own seam on the same
    // files; together they walk through the answers once, in turn.
    QTemporaryDir tmp;
    const QString log = tmp.filePath("dialogs.log");
    const QString answers = tmp.filePath("answers.txt");
    writeFile(answers, "Yes\nCancel\nNo\n");
    kvl::FileScriptDialogs shell(log, answers);
    // Two seams on the same files share their place in the answers, so each call takes the next
    // line, whichever seam makes it.
    kvl::FileScriptDialogs runner(log, answers);
    const auto ync = question(kvl::Yes | kvl::No | kvl::Cancel, kvl::Yes);
    QCOMPARE(shell.message(ync), kvl::Yes);
    QCOMPARE(runner.message(ync), kvl::Cancel);
    QCOMPARE(shell.message(ync), kvl::No);
    QCOMPARE(runner.message(ync), kvl::Yes);   // run out: default
    // Both seams append to one log, giving four lines for four messages.
    QCOMPARE(readLog(log).size(), 4);

    // Without an answers file every window gets its default.
    kvl::FileScriptDialogs noAnswers(tmp.filePath("other.log"), QString());
    // With an empty answers path the message gets its default, and the log is still written.
    QCOMPARE(noAnswers.message(question(kvl::Ok | kvl::Cancel, kvl::Cancel)), kvl::Cancel);
    QCOMPARE(readLog(tmp.filePath("other.log")),
             QStringList{"KVLSHELL | Deck has been changed.  Save it? | OK,Cancel | Cancel"});
}

void DialogSeamsTest::fileSeamIsChosenByTheEnvironment()
{
    QTemporaryDir tmp;
    const QString log = tmp.filePath("env.log");
    writeFile(tmp.filePath("env.txt"), "No\n");
    kvl::ScriptedDialogs interactive;   // stands for the real dialogs

    // Without KVL_DIALOG_LOG, the seam passed in is installed as it is.
    qunsetenv("KVL_DIALOG_LOG");
    kvl::installDialogsFromEnvironment(&interactive);
    QCOMPARE(&kvl::dialogs(), static_cast<kvl::DialogSeam*>(&interactive));

    qputenv("KVL_DIALOG_LOG", log.toLocal8Bit());
    qputenv("KVL_DIALOG_ANSWERS", tmp.filePath("env.txt").toLocal8Bit());
    // With the log and answers variables set, a file seam on those files is installed instead: it
    // answers No from env.txt, and the interactive seam sees nothing.
    kvl::installDialogsFromEnvironment(&interactive);
    QCOMPARE(kvl::dialogs().message(question(kvl::Yes | kvl::No, kvl::Yes)), kvl::No);
    QCOMPARE(interactive.records().size(), 0);
    QCOMPARE(readLog(log).size(), 1);
    // The variables and the installed seam are cleared so that later tests start from the default.
    qunsetenv("KVL_DIALOG_LOG");
    qunsetenv("KVL_DIALOG_ANSWERS");
    kvl::setDialogs(nullptr);
}

void DialogSeamsTest::scriptedPrinterChoiceNamesAPdfFile()
{
    // Both scripted seams: Print Setup, or a dialog that chooses the printer,
    // answered with a PDF file name, send the print jobs to that file; other
    // dialogs take such a name as a plain OK.
    QTemporaryDir tmp;
    const QString oldDir = QDir::currentPath();
    // Relative PDF names resolve in the working directory, so it is moved into the temporary one
    // and restored at the end.
    QDir::setCurrent(tmp.path());
    // One printer serves the whole process and is set by both seams' answers; the checks below
    // read its output settings.
    QPrinter& printer = kvl::sharedPrinter();
    NameDialog chooser;
    chooser.setWindowTitle("Select Windows to Print");
    // This property marks the dialog as one that chooses the printer, so a PDF answer sets the
    // print file.
    chooser.setProperty(kvl::kPrinterChoiceProperty, true);
    NameDialog other;

    // setup.pdf and OK go to the two Print Setups, chosen.PDF (with an upper-case extension) to
    // the chooser, other.pdf to the plain dialog, and Cancel to the chooser again.
    writeFile(tmp.filePath("answers.txt"), "setup.pdf\nOK\nchosen.PDF\nother.pdf\nCancel\n");
    kvl::FileScriptDialogs file(tmp.filePath("dialogs.log"), tmp.filePath("answers.txt"));
    QVERIFY(file.printerSetup());
    QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
    QCOMPARE(printer.outputFileName(), tmp.filePath("setup.pdf"));
    QVERIFY(file.printerSetup());                      // OK keeps the file
    QCOMPARE(file.runModal(chooser), kvl::Ok);
    QCOMPARE(chooser.result(), int(QDialog::Accepted));
    QCOMPARE(printer.outputFileName(), tmp.filePath("chosen.PDF"));
    // The plain dialog, titled Setup by its constructor, takes other.pdf as a plain OK and leaves
    // the print file alone.
    QCOMPARE(file.runModal(other), kvl::Ok);
    QCOMPARE(printer.outputFileName(), tmp.filePath("chosen.PDF"));
    QCOMPARE(file.runModal(chooser), kvl::Cancel);
    // A PDF answer is logged as "Print to file" followed by the full path; the plain dialog's
    // answer is logged as OK.
    QCOMPARE(readLog(tmp.filePath("dialogs.log")),
             (QStringList{"Print Setup |  | OK,Cancel | Print to file " + tmp.filePath("setup.pdf"),
                          "Print Setup |  | OK,Cancel | OK",
                          "Select Windows to Print |  | OK,Cancel | Print to file "
                              + tmp.filePath("chosen.PDF"),
                          "Setup |  | OK,Cancel | OK",
                          "Select Windows to Print |  | OK,Cancel | Cancel"}));

    kvl::ScriptedDialogs scripted;
    scripted.answer("in-process.pdf");
    // An absolute name is used as it stands.
    scripted.answer(tmp.filePath("dialog.pdf"));
    QVERIFY(scripted.printerSetup());
    QCOMPARE(printer.outputFileName(), tmp.filePath("in-process.pdf"));
    QCOMPARE(scripted.runModal(chooser), kvl::Ok);
    QCOMPARE(printer.outputFileName(), tmp.filePath("dialog.pdf"));
    // In-process records use the same "Print to file" form.
    QCOMPARE(scripted.records().last().answer, "Print to file " + tmp.filePath("dialog.pdf"));
    QDir::setCurrent(oldDir);
}

void DialogSeamsTest::qtMessageBoxShowsCaptionTextAndButtons()
{
    kvl::QtDialogs seam;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat textFormat = Qt::AutoText;
    int buttonCount = 0;
    // The zero-delay timer fires once the box's modal loop is running; it reads the box and then
    // presses No.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        caption = box->windowTitle();
        text = box->text();
        textFormat = box->textFormat();
        icon = box->icon();
        buttonCount = int(box->buttons().size());
        box->button(QMessageBox::No)->click();
    });
    auto q = question(kvl::Yes | kvl::No | kvl::Cancel, kvl::Yes);
    // The lone CR must come out as a line break, and plain text format keeps <deck> from being
    // read as markup.
    q.text = "<deck> has been changed.\rSave it?";
    const auto answer = seam.message(q);
    QCOMPARE(answer, kvl::No);
    QCOMPARE(caption, QString("KVLSHELL"));
    QCOMPARE(text, QString("<deck> has been changed.\nSave it?"));
    QCOMPARE(textFormat, Qt::PlainText);
    // The Warning type shows the Warning icon, and Yes, No and Cancel give three buttons.
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(buttonCount, 3);

    // Closed with Escape: Cancel where the box offers it.
    QTimer::singleShot(0, [] {
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
    });
    QCOMPARE(seam.message(question(kvl::Ok | kvl::Cancel, kvl::Ok)), kvl::Cancel);
}

void DialogSeamsTest::qtOpenDialogConvertsFilterAndIndex()
{
    QTemporaryDir tmp;
    writeFile(tmp.filePath("lower.dck"), "x");
    writeFile(tmp.filePath("other.txt"), "x");
    kvl::QtDialogs seam;
    kvl::FileDialogRequest r;
    r.caption = "Open deck";
    // Description and pattern pairs are split by bars; index 2 counts from 1 and names the second
    // pair.
    r.filter = "Decks (*.dck)|*.DCK|All files (*.*)|*.*";
    r.filterIndex = 2;
    r.initialDir = tmp.path();
    QStringList filters;
    QString selectedFilter;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Whatever fails below, the dialog must not stay open.
        const auto closer = qScopeGuard([dialog] {
            if (dialog->isVisible())
                static_cast<QDialog*>(dialog)->reject();
        });
        // Each Qt filter is the description with the pattern from after its bar, as the checks
        // below show: "Decks (*.dck)|*.DCK" becomes "Decks (*.DCK)".
        filters = dialog->nameFilters();
        selectedFilter = dialog->selectedNameFilter();
        dialog->selectNameFilter("Decks (*.DCK)");
        // The upper-case pattern shows the lower-case file.
        auto* model = dialog->findChild<QFileSystemModel*>();
        QVERIFY(model);
        const QString file = tmp.filePath("lower.dck");
        const QModelIndex dir = model->index(tmp.path());
        // The file system model fills in the background, so QTRY_COMPARE waits; only lower.dck
        // passes the filter, and other.txt does not.
        QTRY_COMPARE(model->rowCount(dir), 1);
        QCOMPARE(model->index(0, 0, dir).data().toString(), QString("lower.dck"));
        // Typed into the name box, as a user does.
        auto* nameEdit = dialog->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(nameEdit);
        nameEdit->setText("lower.dck");
        static_cast<QDialog*>(dialog)->accept();   // as the Open button does
    });
    const auto result = seam.openFile(r);
    QCOMPARE(filters, (QStringList{"Decks (*.DCK)", "All files (*.*)"}));
    QCOMPARE(selectedFilter, QString("All files (*.*)"));
    QCOMPARE(result.fileName, tmp.filePath("lower.dck"));
    // "Decks (*.DCK)", chosen in the dialog, is the first filter, so the index comes back as 1.
    QCOMPARE(result.filterIndex, 1);
}

void DialogSeamsTest::qtSaveDialogAsksOnlyForTheExactName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("asked");
    QTest::newRow("other letters: a new file") << "a.dck" << false;
    // Only the exact name of the existing file, in its own case, counts as replacing it.
    QTest::newRow("the file itself") << "A.DCK" << true;
}

void DialogSeamsTest::qtSaveDialogAsksOnlyForTheExactName()
{
    // A.DCK lies there. Typing a.dck names another file: the dialog asks
    // nothing and gives a.dck back; typing A.DCK asks before replacing it.
    QFETCH(QString, typed);
    QFETCH(bool, asked);
    QTemporaryDir tmp;
    writeFile(tmp.filePath("A.DCK"), "deck");
    kvl::QtDialogs seam;
    kvl::FileDialogRequest r;
    r.caption = "Save as";
    r.filter = "KORVAL files|*.DCK|All files|*.*";
    r.initialDir = tmp.path();
    r.overwritePrompt = true;
    QString question;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        const auto closer = qScopeGuard([dialog] {
            if (dialog->isVisible())
                static_cast<QDialog*>(dialog)->reject();
        });
        auto* nameEdit = dialog->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(nameEdit);
        nameEdit->setText(typed);
        // The overwrite question, if one comes, is answered Yes.
        QTimer::singleShot(0, [&question] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                question = box->text();
                box->button(QMessageBox::Yes)->click();
            }
        });
        // The nested timer was queued before accept, so it runs inside the question's modal loop
        // if one opens, and does nothing if none does.
        static_cast<QDialog*>(dialog)->accept();
    });
    const auto result = seam.saveFile(r);
    QCOMPARE(result.fileName, tmp.filePath(typed));
    // A question comes only for the A.DCK row.
    QCOMPARE(!question.isEmpty(), asked);
    // A.DCK still holds its four bytes: the seam only returns the name and writes nothing.
    QCOMPARE(QFile(tmp.filePath("A.DCK")).size(), qint64(4));
}

void DialogSeamsTest::modalWindowsPressTheButtonAnswered()
{
    // In-process: the button the answer names is pressed; no answer, the first.
    kvl::ScriptedDialogs scripted;
    ButtonsDialog dialog;
    // A lower-case answer presses Store, and the record keeps the button's caption as Store.
    scripted.answer("store");
    // Store accepts the dialog, which runModal reports as Ok.
    QCOMPARE(scripted.runModal(dialog), kvl::Ok);
    scripted.answer("Cancel");
    QCOMPARE(scripted.runModal(dialog), kvl::Cancel);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(scripted.runModal(dialog), kvl::Ok);
    QCOMPARE(dialog.pressed, QStringList({"Store", "Cancel", "OK"}));
    const auto& record = scripted.records().first();
    QCOMPARE(record.text, QString("First\nSecond"));
    // The record takes its text and buttons from the dialog's properties.
    QCOMPARE(record.buttons, QString("OK,Store,Cancel"));
    QCOMPARE(record.answer, QString("Store"));

    // From files, as a scripted run of the programs does it.
    QTemporaryDir tmp;
    const QString log = tmp.filePath("dialogs.log");
    const QString answers = tmp.filePath("answers.txt");
    writeFile(answers, "Store\nMaybe\n");
    kvl::FileScriptDialogs files(log, answers);
    ButtonsDialog second;
    QCOMPARE(files.runModal(second), kvl::Ok);
    QCOMPARE(files.runModal(second), kvl::Ok);   // no such button: the first
    QCOMPARE(second.pressed, QStringList({"Store", "OK"}));
    // The file log shows the pressed button's caption; Maybe, which names no button here, is
    // logged as OK.
    QCOMPARE(readLog(log), QStringList({"Settings | First\\nSecond | OK,Store,Cancel | Store",
                                        "Settings | First\\nSecond | OK,Store,Cancel | OK"}));
}

void DialogSeamsTest::modalButtonsShowMessagesButDisabledOnesAreRefused_data()
{
    QTest::addColumn<bool>("fromFiles");
    QTest::newRow("in process") << false;
    QTest::newRow("from files") << true;
}

void DialogSeamsTest::modalButtonsShowMessagesButDisabledOnesAreRefused()
{
    // Store's message is answered in its turn, after the window's own line
    // (the file seam used to wait for ever on its own lock); the disabled OK
    // is not pressed; a line break in a caption stays within its line.
    QFETCH(bool, fromFiles);
    QTemporaryDir tmp;
    const QString log = tmp.filePath("dialogs.log");
    const QString answers = tmp.filePath("answers.txt");
    // Store for the window, OK for the message that Store shows, then OK for the second run, whose
    // OK button is disabled.
    writeFile(answers, "Store\nOK\nOK\n");
    kvl::FileScriptDialogs files(log, answers);
    kvl::ScriptedDialogs scripted;
    for (const char* answer : {"Store", "OK", "OK"})
        scripted.answer(answer);
    // The same steps run on either seam; Store's message goes through kvl::dialogs(), so the seam
    // has to be installed.
    kvl::DialogSeam& seam = fromFiles ? static_cast<kvl::DialogSeam&>(files) : scripted;
    kvl::setDialogs(&seam);
    StoreDialog dialog;
    const kvl::Button first = seam.runModal(dialog);
    const kvl::Button second = seam.runModal(dialog);
    kvl::setDialogs(nullptr);

    QCOMPARE(first, kvl::Cancel);  // Store keeps the window open
    // The disabled OK is refused and not pressed, so the window is still not accepted.
    QCOMPARE(second, kvl::Cancel);
    QVERIFY(dialog.stored);
    QCOMPARE(dialog.pressed, QStringList({"Store"}));
    QStringList lines = readLog(log);
    // The file seam logs a window before its button's work, so the message line follows the Store
    // line; the caption's line break shows as a backslash followed by n.
    QStringList expected{"Settings |  | OK,Store,Cancel | Store",
                         "Deck\\nName | CNFGKV.KVL is read-only. | OK | OK",
                         "Settings |  | OK,Store,Cancel | OK refused: the button is disabled"};
    if (!fromFiles) {
        // In the process a window is recorded once its button's work is done.
        lines.clear();
        for (const auto& r : scripted.records())
            lines << kvl::dialogLogLine(r.caption, r.text, r.buttons, r.answer);
        expected.swapItemsAt(0, 1);
    }
    QCOMPARE(lines, expected);
}

// QTEST_MAIN creates the QApplication that the widgets and modal loops need, then runs each slot.
QTEST_MAIN(DialogSeamsTest)
#include "DialogSeams_qtest.moc"
