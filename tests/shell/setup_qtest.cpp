/*
 * Qt Test suite that drives kvl::TSetupDlg against a fresh temporary program directory for each
 * test, with the shell's globals reset and every box, file picker and colour picker answered by
 * ScriptedDialogs through a recording seam rather than shown. A test sets the globals, calls
 * ReadDFT or FormActivate to fill the controls, changes controls, closes the dialog by a button,
 * key, Store or the script, and then checks three things: the globals, the bytes of CNFGKV.KVL,
 * CNFGKV.BAK and KVLSHELL.DFT, and the recorded dialog calls. The globals and the installed seam
 * are shared by all tests, so init must reset them and install the seam before the dialog is
 * built.
 */
#include "platform/Dialogs.h"
#include "platform/qt/ScriptedDialogs.h"
#include "shell/SetupDlg.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"
#include "shell/logic/SettingsFiles.h"
#include "tests/support/RecordingDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using kvl::ScriptedDialogs;

namespace {

// A missing file reads as the "<missing>" marker rather than an empty array, so comparing an
// absent file with expected empty contents fails instead of passing.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

class SetupDlgTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init before and cleanup after every test function and every data row, so each
    // row gets its own directory, globals and dialog.
    void init();
    void cleanup();

    void readDftMissingStopsWithMessage();
    void readDftLoadsSettingsAndWarnsOnShortFile();
    void formActivateFillsControls();
    // Each _data function adds columns and rows that the test of the same name reads with QFETCH,
    // once per row.
    void fontSizeAndIndexEdges_data();
    void fontSizeAndIndexEdges();
    void moltera_data();
    void moltera();
    void missingCnfgShowsMessage();
    void everyCloseApplies_data();
    void everyCloseApplies();
    void storeWritesDft();
    void runModalThroughSeam();
    void pagesFollowTabs();
    void glyphButtonChoosesBitmap();
    void colourBoxUsesColourWords();
    void styleListStoresAtOnce();
    void callbacksOnApply();
    void unwritableCnfgKeepsFile();
    void cnfgVanishedBeforeOk();
    void scriptedOkWhoseWorkShowsAMessage();
    void storeKeepsEveryByteItDidNotChange();

private:
    // Builds a path inside the temporary directory that init set as kvl::ProgramDir, which is
    // where the dialog looks for its files.
    QString dirPath(const QString& name) const { return dir_->path() + QLatin1Char('/') + name; }
    template <typename T>
    T* find(const char* name) const
    {
        // Controls are looked up by object name; qFatal ends the whole run on a missing name
        // rather than letting a null pointer be dereferenced.
        T* w = dlg_->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // Fills the globals with values that differ from their defaults, so a control that is not
    // filled or not read back shows up in a comparison.
    void setSampleSettings();

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<kvl::TSetupDlg> dlg_;
    // The answers, and what the Setup dialog asked through them.
    ScriptedDialogs script_;
    // Built from &script_, so script_ must stay declared above it: members are initialised in
    // declaration order. Besides what script_ records, it keeps the open-dialog arguments and
    // custom colours.
    kvltest::RecordingDialogs seam_{&script_};
};

void SetupDlgTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // ProgramDir is set before the dialog is created, so its reads and writes go to this
    // directory.
    kvl::ProgramDir = dir_->path();
    kvl::UseMoltera = false;
    kvl::OptionSettings = {};
    kvl::Commands = {};
    kvl::DirectorySettings = {};
    kvl::LinkGlyphs = {};
    // Only CNFGKV.KVL is put in place, so KVLSHELL.DFT is absent unless a test writes it.
    QVERIFY(QFile::copy(QStringLiteral(KVL_TEST_DATA "/settings/CNFGKV5.KVL"),
                        dirPath(QStringLiteral("CNFGKV.KVL"))));
    // Gives the owner read and write access so OK can rewrite the copied file and back it up.
    QFile::setPermissions(dirPath(QStringLiteral("CNFGKV.KVL")),
                          QFile::ReadOwner | QFile::WriteOwner);
    script_.clear();
    seam_.clear();
    // The seam is installed before the dialog is constructed, so every box goes through it from
    // the start.
    kvl::setDialogs(&seam_);
    dlg_ = std::make_unique<kvl::TSetupDlg>();
}

void SetupDlgTest::cleanup()
{
    // The dialog goes first while the seam and directory it may still use exist; the seam is then
    // removed before the directory is deleted.
    dlg_.reset();
    kvl::setDialogs(nullptr);
    dir_.reset();
}

void SetupDlgTest::setSampleSettings()
{
    kvl::OptionSettings.UnitSystem = 2;
    kvl::OptionSettings.IncludeHeader = 1;
    kvl::OptionSettings.IncludeSimCard = 0;
    kvl::OptionSettings.EditorFontSize = 12;
    kvl::OptionSettings.EditorFontIndex = 4;
    kvl::Commands = {QStringLiteral("f77 %1"), QStringLiteral("make all"),
                     QStringLiteral("ls -l"), QStringLiteral("old3")};
    // Seven directories are filled, one more than the six that storeKeepsEveryByteItDidNotChange
    // writes, so the tests can show that Directories[6] comes back empty.
    for (int i = 0; i < 7; ++i)
        kvl::DirectorySettings.Directories[size_t(i)] = QStringLiteral("/d%1").arg(i);
    kvl::DirectorySettings.LinkApps = {QStringLiteral("gimp"), QStringLiteral("xv"),
                                       QString(), QStringLiteral("feh"),
                                       QStringLiteral("fifth")};
    // Colours keep red in the low byte: 0x0000FF shows as QColor(255, 0, 0) and 0x800080 as (128,
    // 0, 128).
    kvl::DirectorySettings.EditorColors = {0x0000FF, 0xFF0000, 0x008000, 0x800080};
    // Style indexes read back as combo entries: 1 is Bold, 2 Italic and 3 Underline.
    kvl::DirectorySettings.EditorStyles = {1, 0, 2, 3};
}

void SetupDlgTest::readDftMissingStopsWithMessage()
{
    // init wrote no KVLSHELL.DFT, so ReadDFT fails with one OK box naming the program directory
    // and a single beep.
    QVERIFY(!kvl::TSetupDlg::ReadDFT());
    const auto& records = script_.records();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].caption, QStringLiteral("Error"));
    QCOMPARE(records[0].text, QStringLiteral("Please copy the KVLSHELL.DFT file into the ")
                                  + dir_->path() + QStringLiteral(" directory."));
    QCOMPARE(records[0].buttons, QStringLiteral("OK"));
    QCOMPARE(script_.beeps(), 1);
}

void SetupDlgTest::readDftLoadsSettingsAndWarnsOnShortFile()
{
    QImage(16, 16, QImage::Format_RGB32).save(dirPath(QStringLiteral("g.bmp")));
    kvl::TDftSettings file;
    file.Options.UnitSystem = 2;
    file.Options.EditorFontSize = 16;
    file.Commands[1] = QStringLiteral("rebuild");
    // A link is kept as the application name, character 1 and the glyph path; ReadDFT splits it
    // into LinkApps and LinkGlyphs.
    file.Directories.LinkApps[0] =
        QStringLiteral("viewer") + QLatin1Char('\x01') + dirPath(QStringLiteral("g.bmp"));
    QVERIFY(kvl::saveDftFile(dirPath(QStringLiteral("KVLSHELL.DFT")), file));

    QVERIFY(kvl::TSetupDlg::ReadDFT());
    QVERIFY(script_.records().isEmpty());
    QCOMPARE(kvl::OptionSettings.UnitSystem, 2);
    QCOMPARE(kvl::OptionSettings.EditorFontSize, int16_t(16));
    QCOMPARE(kvl::Commands[1], QStringLiteral("rebuild"));
    QCOMPARE(kvl::DirectorySettings.LinkApps[0], QStringLiteral("viewer"));
    QCOMPARE(kvl::LinkGlyphs[0], dirPath(QStringLiteral("g.bmp")));

    // A file cut inside the commands: a warning naming it, what it held is used.
    QByteArray bytes = readFile(dirPath(QStringLiteral("KVLSHELL.DFT")));
    // Commands begin at offset 20 in 256-byte fields, so a 200-byte file ends inside Commands[0].
    // The options before the cut are read again (UnitSystem goes back from 1 to 2), while
    // Commands[1] at offset 276 keeps its in-memory value.
    bytes.truncate(200);
    QFile f(dirPath(QStringLiteral("KVLSHELL.DFT")));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    kvl::OptionSettings.UnitSystem = 1;
    kvl::Commands[1] = QStringLiteral("kept");
    QVERIFY(kvl::TSetupDlg::ReadDFT());
    QCOMPARE(kvl::OptionSettings.UnitSystem, 2);
    QCOMPARE(kvl::Commands[1], QStringLiteral("kept"));
    QCOMPARE(script_.records().size(), 1);
    QCOMPARE(script_.records()[0].caption, QStringLiteral("Warning"));
    QVERIFY(script_.records()[0].text.contains(dirPath(QStringLiteral("KVLSHELL.DFT"))));
}

void SetupDlgTest::formActivateFillsControls()
{
    setSampleSettings();
    // LinkGlyphs is 0-based, while LinkGlyph(n) takes the link number from 1, so LinkGlyphs[0] is
    // checked through LinkGlyph(1).
    kvl::LinkGlyphs[0] = dirPath(QStringLiteral("glyph.bmp"));
    QImage glyph(32, 16, QImage::Format_RGB32);
    glyph.fill(Qt::red);
    // A 32 x 16 bitmap still gives a 16 x 16 button icon and a disabled pixmap.
    QVERIFY(glyph.save(kvl::LinkGlyphs[0]));

    QVERIFY(dlg_->FormActivate());
    QVERIFY(script_.records().isEmpty());
    QCOMPARE(dlg_->windowTitle(), QStringLiteral("KVLSHELL Setup"));
    // UnitSystem 2 checks English and 1 checks SIB, as callbacksOnApply and everyCloseApplies show
    // from the other side.
    QVERIFY(find<QRadioButton>("English")->isChecked());
    QVERIFY(!find<QRadioButton>("SIB")->isChecked());
    QVERIFY(find<QCheckBox>("Header")->isChecked());
    QVERIFY(!find<QCheckBox>("SimCard")->isChecked());
    QCOMPARE(find<QLineEdit>("Compile")->text(), QStringLiteral("f77 %1"));
    QCOMPARE(find<QLineEdit>("Build")->text(), QStringLiteral("make all"));
    QCOMPARE(find<QLineEdit>("DOSCommand")->text(), QStringLiteral("ls -l"));
    // Directories[0] fills KORVALDir and Directories[5] fills SHEDRADir; storeWritesDft shows that
    // Directories[2] is ZELMORDir.
    QCOMPARE(find<QLineEdit>("KORVALDir")->text(), QStringLiteral("/d0"));
    QCOMPARE(find<QLineEdit>("SHEDRADir")->text(), QStringLiteral("/d5"));
    QCOMPARE(find<QLineEdit>("LinkFile1E")->text(), QStringLiteral("gimp"));
    QCOMPARE(find<QLineEdit>("LinkFile4E")->text(), QStringLiteral("feh"));
    QCOMPARE(find<QToolButton>("SpeedButton1")->iconSize(), QSize(16, 16));
    QVERIFY(!dlg_->LinkGlyph(1).pixmap(QSize(16, 16), QIcon::Disabled).isNull());

    // CNFGKV.KVL of five lines: line 3 begins with a small y.
    const struct {
        const char* name;
        bool checked;
    } flags[] = {{"SimStatus", true},       {"WriteHeader", true},
                 {"WriteLabels", false},    {"WriteUnits", true},
                 {"CheckUnlinked", false},  {"CheckInputOutput", false},
                 {"PrintWarnings", false}};
    for (const auto& flag : flags)
        QVERIFY2(find<QCheckBox>(flag.name)->isChecked() == flag.checked, flag.name);
    QCOMPARE(find<QCheckBox>("CheckInputOutput")->text(),
             QStringLiteral("Check Input-Output Connections"));

    QCOMPARE(find<QSpinBox>("SizeSpin")->value(), 12);
    auto* fontBox = find<QComboBox>("FontBox");
    QCOMPARE(fontBox->count(), 5);
    QCOMPARE(fontBox->itemText(2), QStringLiteral("MS Sans Serif"));
    // EditorFontIndex 4 selects the fifth entry of the five-item list.
    QCOMPARE(fontBox->currentText(), QStringLiteral("Times New Roman"));
    QCOMPARE(find<kvl::TColorBox>("Color1Box")->color(), QColor(255, 0, 0));
    QCOMPARE(find<kvl::TColorBox>("Color4Box")->color(), QColor(128, 0, 128));
    QCOMPARE(find<QComboBox>("ComboBox1")->currentText(), QStringLiteral("Bold"));
    QCOMPARE(find<QComboBox>("ComboBox4")->currentText(), QStringLiteral("Underline"));

    // Filling the controls changes nothing on disk.
    QVERIFY(!QFile::exists(dirPath(QStringLiteral("CNFGKV.BAK"))));
}

void SetupDlgTest::fontSizeAndIndexEdges_data()
{
    QTest::addColumn<int>("storedSize");
    QTest::addColumn<int>("storedIndex");
    QTest::addColumn<int>("shownSize");
    QTest::addColumn<int>("shownIndex");

    // A size of zero or below shows 10, sizes outside the spin box are clamped to 6 and 50, and an
    // index outside the five fonts shows no selection (-1). OK then stores what is shown, so 80 is
    // saved as 50.
    QTest::newRow("size 0 shows 10, index 7 nothing") << 0 << 7 << 10 << -1;
    QTest::newRow("negative size, no font") << -3 << -1 << 10 << -1;
    QTest::newRow("below the spin range") << 3 << 0 << 6 << 0;
    QTest::newRow("above the spin range") << 80 << 4 << 50 << 4;
}

void SetupDlgTest::fontSizeAndIndexEdges()
{
    QFETCH(int, storedSize);
    QFETCH(int, storedIndex);
    QFETCH(int, shownSize);
    QFETCH(int, shownIndex);
    kvl::OptionSettings.EditorFontSize = int16_t(storedSize);
    kvl::OptionSettings.EditorFontIndex = int16_t(storedIndex);

    QVERIFY(dlg_->FormActivate());
    QCOMPARE(find<QSpinBox>("SizeSpin")->value(), shownSize);
    QCOMPARE(find<QComboBox>("FontBox")->currentIndex(), shownIndex);
    dlg_->OKBtnClick();
    QCOMPARE(int(kvl::OptionSettings.EditorFontSize), shownSize);
    QCOMPARE(int(kvl::OptionSettings.EditorFontIndex), shownIndex);
}

void SetupDlgTest::moltera_data()
{
    QTest::addColumn<bool>("useMoltera");
    QTest::addColumn<QString>("label");
    QTest::newRow("DORVIK") << false << "DORVIK";
    QTest::newRow("MOLTERA") << true << "MOLTERA";
}

void SetupDlgTest::moltera()
{
    QFETCH(bool, useMoltera);
    QFETCH(QString, label);
    kvl::UseMoltera = useMoltera;
    QVERIFY(dlg_->FormActivate());
    // The label text follows kvl::UseMoltera, which FormActivate reads.
    QCOMPARE(find<QLabel>("DORVIKLabel")->text(), label);
}

void SetupDlgTest::missingCnfgShowsMessage()
{
    QVERIFY(QFile::remove(dirPath(QStringLiteral("CNFGKV.KVL"))));
    // Without CNFGKV.KVL, FormActivate returns false after one Information box and a beep.
    QVERIFY(!dlg_->FormActivate());
    const auto& records = script_.records();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].caption, QStringLiteral("Information"));
    QCOMPARE(records[0].text,
             QStringLiteral("Please put the CNFGKV.KVL file in the KVLSHELL directory"));
    QCOMPARE(records[0].buttons, QStringLiteral("OK"));
    QCOMPARE(script_.beeps(), 1);
}

void SetupDlgTest::everyCloseApplies_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK button") << "OKBtn";
    QTest::newRow("Cancel button") << "CancelBtn";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("Enter") << "Enter";
    QTest::newRow("window closed") << "close";
}

// Every way of closing, Cancel and Escape included, leaves the dialog Accepted and applies the
// edits made in the controls.
void SetupDlgTest::everyCloseApplies()
{
    QFETCH(QString, how);
    setSampleSettings();
    const QByteArray before = readFile(dirPath(QStringLiteral("CNFGKV.KVL")));
    QVERIFY(dlg_->FormActivate());
    dlg_->show();
    // The dialog must be exposed before key clicks reach it and before isVisible can show that it
    // closed.
    QVERIFY(QTest::qWaitForWindowExposed(dlg_.get()));

    find<QSpinBox>("SizeSpin")->setValue(14);
    find<QCheckBox>("WriteHeader")->setChecked(false);
    find<QCheckBox>("PrintWarnings")->setChecked(true);
    find<QRadioButton>("SIB")->setChecked(true);
    find<QLineEdit>("DOSCommand")->setText(QStringLiteral("echo new"));

    if (how == QLatin1String("Escape")) {
        QTest::keyClick(dlg_.get(), Qt::Key_Escape);
    } else if (how == QLatin1String("Enter")) {
        auto* edit = find<QLineEdit>("Compile");
        edit->setFocus();
        // Return is sent to a line edit with focus, so the dialog's default-button handling
        // decides the close.
        QTest::keyClick(edit, Qt::Key_Return);
    } else if (how == QLatin1String("close")) {
        dlg_->close();
    } else {
        // For the button rows, the row's own text is the object name of the button to click.
        QTest::mouseClick(find<QPushButton>(how.toLatin1().constData()), Qt::LeftButton);
    }

    QVERIFY(!dlg_->isVisible());
    QCOMPARE(dlg_->result(), int(QDialog::Accepted));
    QCOMPARE(kvl::OptionSettings.EditorFontSize, int16_t(14));
    // The SIB radio button maps to unit system 1.
    QCOMPARE(kvl::OptionSettings.UnitSystem, 1);
    QCOMPARE(kvl::Commands[2], QStringLiteral("echo new"));
    // Entries that setSampleSettings filled beyond the dialog's controls come back empty after the
    // close.
    QCOMPARE(kvl::Commands[3], QString());
    QCOMPARE(kvl::DirectorySettings.Directories[6], QString());
    QCOMPARE(kvl::DirectorySettings.LinkApps[4], QString());
    // The file as it was before the edits is kept as CNFGKV.BAK, and CNFGKV.KVL is rewritten with
    // CRLF lines and Y or N flags from the check boxes.
    QCOMPARE(readFile(dirPath(QStringLiteral("CNFGKV.BAK"))), before);
    QCOMPARE(readFile(dirPath(QStringLiteral("CNFGKV.KVL"))),
             QByteArray("KORVAL configuration\r\nY Display Simulation Status\r\n"
                        "N Write KORVAL Header\r\nN Write Printer Labels\r\n"
                        "Y Write Output Units\r\n\r\n\r\n\r\n"));
    // Only Store writes the settings file.
    QVERIFY(!QFile::exists(dirPath(QStringLiteral("KVLSHELL.DFT"))));
    QVERIFY(script_.records().isEmpty());
}

void SetupDlgTest::storeWritesDft()
{
    setSampleSettings();
    kvl::DirectorySettings.LinkCount = 2;
    QVERIFY(dlg_->FormActivate());
    find<QSpinBox>("SizeSpin")->setValue(20);
    find<QComboBox>("FontBox")->setCurrentIndex(0);
    find<QLineEdit>("ZELMORDir")->setText(QStringLiteral("/opt/zelmor"));
    // Store closes the dialog as Accepted and also writes KVLSHELL.DFT.
    QTest::mouseClick(find<QPushButton>("Store"), Qt::LeftButton);

    QCOMPARE(dlg_->result(), int(QDialog::Accepted));
    const QByteArray bytes = readFile(dirPath(QStringLiteral("KVLSHELL.DFT")));
    QCOMPARE(bytes.size(), 5452);
    // The 16-bit fields are little-endian, so size 20 is written as 0x14 0x00 at offset 16 and
    // font index 0 at offset 18.
    QCOMPARE(bytes.mid(16, 2), QByteArray("\x14\x00", 2));   // font size 20
    QCOMPARE(bytes.mid(18, 2), QByteArray("\x00\x00", 2));   // Arial
    QCOMPARE(bytes.mid(4116, 4), QByteArray("\x05\x00\x00\x00", 4));

    kvl::TDftSettings back;
    QCOMPARE(kvl::loadDftFile(dirPath(QStringLiteral("KVLSHELL.DFT")), back),
             kvl::DftLoadResult::Loaded);
    QCOMPARE(back.Options.UnitSystem, 2);
    QCOMPARE(back.Options.EditorFontSize, int16_t(20));
    QCOMPARE(back.Commands[0], QStringLiteral("f77 %1"));
    QCOMPARE(back.Commands[3], QString());
    QCOMPARE(back.Directories.Directories[2], QStringLiteral("/opt/zelmor"));
    QCOMPARE(back.Directories.Directories[6], QString());
    QCOMPARE(back.Directories.LinkApps[3], QStringLiteral("feh"));
    QCOMPARE(back.Directories.LinkApps[4], QString());
    QCOMPARE(back.Directories.EditorStyles[3], 3);
    QVERIFY(QFile::exists(dirPath(QStringLiteral("CNFGKV.BAK"))));

    // A settings file that cannot be written: the message names it.
    QVERIFY(QFile::remove(dirPath(QStringLiteral("KVLSHELL.DFT"))));
    // A directory under the settings file's name makes the write fail; the dialog stays Accepted
    // and one Error box names the path.
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("KVLSHELL.DFT")));
    dlg_->StoreClick();
    QCOMPARE(script_.records().size(), 1);
    QCOMPARE(script_.records()[0].caption, QStringLiteral("Error"));
    QVERIFY(script_.records()[0].text.startsWith(
        QStringLiteral("The settings could not be stored in ")
        + dirPath(QStringLiteral("KVLSHELL.DFT"))));
    QCOMPARE(dlg_->result(), int(QDialog::Accepted));
}

void SetupDlgTest::runModalThroughSeam()
{
    // As the main window's Setup command does it: fill, then run modally;
    // the user changes the user command and presses Cancel.
    QVERIFY(dlg_->FormActivate());
    // The answer callback runs while the dialog is modal, so it can edit a control and press
    // Cancel before runModal returns.
    script_.answerWith([](const ScriptedDialogs::Record&, QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("DOSCommand"))->setText(QStringLiteral("xx"));
        d->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        return QString();
    });
    // Cancel still applies: runModal returns Ok and Commands[2] takes the new text.
    QCOMPARE(kvl::dialogs().runModal(*dlg_), kvl::Ok);
    QCOMPARE(kvl::Commands[2], QStringLiteral("xx"));
    // The modal run itself is recorded, with the window title as its caption.
    QCOMPARE(script_.records().last().caption, QStringLiteral("KVLSHELL Setup"));
}

void SetupDlgTest::pagesFollowTabs()
{
    auto* tabs = find<QTabBar>("TabSet");
    auto* pages = find<QStackedWidget>("Notebook");
    const QStringList captions{"Config", "FORMIK", "Compile", "Directories", "Links", "Font"};
    QCOMPARE(tabs->count(), captions.size());
    for (int i = 0; i < tabs->count(); ++i)
        QCOMPARE(tabs->tabText(i), captions[i]);
    // Tab i shows page i of the stacked widget: tab 5 (Font) holds SizeSpin and tab 1 (FORMIK)
    // holds the SIB button.
    QCOMPARE(tabs->shape(), QTabBar::RoundedSouth);
    tabs->setCurrentIndex(5);
    QVERIFY(pages->currentWidget()->isAncestorOf(find<QSpinBox>("SizeSpin")));
    tabs->setCurrentIndex(1);
    QVERIFY(pages->currentWidget()->isAncestorOf(find<QRadioButton>("SIB")));
}

void SetupDlgTest::glyphButtonChoosesBitmap()
{
    kvl::DirectorySettings.LinkApps[1] = QStringLiteral("xv");
    const QString bmp = dirPath(QStringLiteral("two.bmp"));
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(bmp));
    QVERIFY(dlg_->FormActivate());

    // The first click is answered with Cancel, which leaves the glyph empty; only the second
    // answer is a path.
    script_.answer(QStringLiteral("Cancel"));
    find<QToolButton>("SpeedButton2")->click();
    QCOMPARE(kvl::LinkGlyphs[1], QString());

    script_.answer(bmp);
    find<QToolButton>("SpeedButton2")->click();
    const auto& records = script_.records();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[1].kind, QStringLiteral("open"));
    QCOMPARE(records[1].caption,
             QStringLiteral("Select a bitmap for the button (16 x 16 or 32 x 16 pixels)"));
    QCOMPARE(records[1].filter, QStringLiteral("Bitmaps (*.bmp)|*.bmp"));
    // Only the seam records the default extension passed to the open dialog.
    QCOMPARE(seam_.opens.last().defaultExt, QStringLiteral("bmp"));
    QCOMPARE(kvl::LinkGlyphs[1], bmp);
    QCOMPARE(find<QToolButton>("SpeedButton2")->iconSize(), QSize(16, 16));
    // LinkGlyph(2) is the second link, whose bitmap is LinkGlyphs[1]; the blue fill shows the
    // chosen file was loaded.
    QCOMPARE(dlg_->LinkGlyph(2).pixmap(QSize(16, 16)).toImage().pixelColor(4, 4),
             QColor(Qt::blue));

    // The link keeps its glyph at OK; a character 1 typed into the box does
    // not make a second one.
    find<QLineEdit>("LinkFile2E")->setText(QStringLiteral("xv\x01junk"));
    // On OK the text after a typed character 1 is dropped and the chosen glyph is appended, so
    // "xv\x01junk" is stored as "xv\x01" followed by the bitmap path.
    dlg_->OKBtnClick();
    QCOMPARE(kvl::DirectorySettings.LinkApps[1], QStringLiteral("xv\x01") + bmp);
    // LinkApps[0] was never set in this test, so its edit box stays empty and stores an empty
    // string.
    QCOMPARE(kvl::DirectorySettings.LinkApps[0], QString());
}

void SetupDlgTest::colourBoxUsesColourWords()
{
    // 0x0000FF is red, so the colour dialog opens on "#ff0000".
    kvl::DirectorySettings.EditorColors[1] = 0x0000FF;
    QVERIFY(dlg_->FormActivate());
    script_.answer(QStringLiteral("#112233"));
    QTest::mousePress(find<kvl::TColorBox>("Color2Box"), Qt::LeftButton);

    QCOMPARE(script_.records().size(), 1);
    QCOMPARE(script_.records()[0].text, QStringLiteral("#ff0000"));  // starts at the box
    // The colour dialog is given 14 custom colours by the dialog.
    QCOMPARE(seam_.customColors.size(), 14);
    QCOMPARE(seam_.customColors[1], QColor(255, 0, 0));    // RED
    QCOMPARE(seam_.customColors[2], QColor(0, 0, 255));    // BLUE
    QCOMPARE(seam_.customColors[6], QColor(0, 255, 255));  // AQUA
    QCOMPARE(seam_.customColors[13], QColor(255, 255, 255));
    QCOMPARE(find<kvl::TColorBox>("Color2Box")->color(), QColor(0x11, 0x22, 0x33));
    QCOMPARE(kvl::DirectorySettings.EditorColors[1], 0x0000FFu);  // stored at OK
    dlg_->OKBtnClick();
    // The picked #112233 reaches the global only at OK, with red in the low byte, which gives
    // 0x332211.
    QCOMPARE(kvl::DirectorySettings.EditorColors[1], 0x332211u);

    // A cancelled colour dialog leaves the box.
    script_.answer(QStringLiteral("Cancel"));
    QTest::mousePress(find<kvl::TColorBox>("Color2Box"), Qt::LeftButton);
    QCOMPARE(find<kvl::TColorBox>("Color2Box")->color(), QColor(0x11, 0x22, 0x33));
}

void SetupDlgTest::styleListStoresAtOnce()
{
    kvl::DirectorySettings.EditorStyles = {0, 0, 0, 0};
    QVERIFY(dlg_->FormActivate());
    auto* list = find<QComboBox>("ComboBox3");
    // Two Down presses move from index 0 to 2 (Italic), and that index is written to
    // EditorStyles[2] without waiting for OK.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentText(), QStringLiteral("Italic"));
    QCOMPARE(kvl::DirectorySettings.EditorStyles[2], 2);
    QCOMPARE(kvl::DirectorySettings.EditorStyles[0], 0);
}

void SetupDlgTest::callbacksOnApply()
{
    kvl::OptionSettings.UnitSystem = 1;
    QList<QPair<int, int>> conversions;
    int fontCalls = 0;
    int sizeSeen = 0;
    // ConvertFormUnits receives the old and new unit systems; EditorFontChanged is called after
    // OptionSettings holds the new size.
    dlg_->ConvertFormUnits = [&](int from, int to) { conversions.append({from, to}); };
    dlg_->EditorFontChanged = [&] {
        ++fontCalls;
        sizeSeen = kvl::OptionSettings.EditorFontSize;
    };
    QVERIFY(dlg_->FormActivate());
    find<QRadioButton>("English")->setChecked(true);
    find<QSpinBox>("SizeSpin")->setValue(18);
    dlg_->OKBtnClick();
    QCOMPARE(conversions, (QList<QPair<int, int>>{{1, 2}}));
    QCOMPARE(fontCalls, 1);
    QCOMPARE(sizeSeen, 18);   // the editor repaints with the new size
    QCOMPARE(kvl::OptionSettings.UnitSystem, 2);
}

void SetupDlgTest::unwritableCnfgKeepsFile()
{
    const QByteArray before = readFile(dirPath(QStringLiteral("CNFGKV.KVL")));
    QVERIFY(dlg_->FormActivate());
    // A directory named CNFGKV.BAK makes the backup fail, so CNFGKV.KVL is left as it was, while
    // the other settings are still applied.
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("CNFGKV.BAK")));
    find<QSpinBox>("SizeSpin")->setValue(30);
    dlg_->OKBtnClick();
    QCOMPARE(readFile(dirPath(QStringLiteral("CNFGKV.KVL"))), before);
    QCOMPARE(script_.records().size(), 1);
    QCOMPARE(script_.records()[0].caption, QStringLiteral("Error"));
    // The message names the file that could not be written: the backup.
    QVERIFY(script_.records()[0].text.startsWith(
        QStringLiteral("The run flags could not be stored: ")
        + dirPath(QStringLiteral("CNFGKV.BAK")) + QStringLiteral(" could not be written")));
    QCOMPARE(kvl::OptionSettings.EditorFontSize, int16_t(30));
    QCOMPARE(dlg_->result(), int(QDialog::Accepted));
}

void SetupDlgTest::scriptedOkWhoseWorkShowsAMessage()
{
    // A scripted run presses OK; storing the run flags fails and says so.
    // The message takes the script's next answer: it used to wait for ever
    // on the log's lock, which the window's own line still held.
    const QString log = dirPath(QStringLiteral("dialogs.log"));
    const QString answers = dirPath(QStringLiteral("answers.txt"));
    QFile answerFile(answers);
    QVERIFY(answerFile.open(QIODevice::WriteOnly));
    // Each line answers one box in order: the first for the setup window, the second for the error
    // box.
    answerFile.write("OK\nOK\n");
    answerFile.close();
    kvl::FileScriptDialogs files(log, answers);
    kvl::setDialogs(&files);
    QVERIFY(dlg_->FormActivate());
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("CNFGKV.BAK")));
    QCOMPARE(kvl::dialogs().runModal(*dlg_), kvl::Ok);
    // The seam is put back before the local FileScriptDialogs is destroyed at the end of the
    // function.
    kvl::setDialogs(&seam_);
    const QList<QByteArray> lines = readFile(log).split('\n');
    // Two log lines end in a newline, so the split leaves an empty third element.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith("KVLSHELL Setup | "), lines[0].constData());
    QVERIFY2(lines[0].endsWith(" | OK"), lines[0].constData());
    QVERIFY2(lines[1].startsWith("Error | The run flags could not be stored: "),
             lines[1].constData());
    QVERIFY2(lines[1].endsWith(" | OK | OK"), lines[1].constData());
}

void SetupDlgTest::cnfgVanishedBeforeOk()
{
    QVERIFY(dlg_->FormActivate());
    // The file is removed after the controls were filled, so OK still applies the font size but
    // creates neither CNFGKV.KVL nor a backup.
    QVERIFY(QFile::remove(dirPath(QStringLiteral("CNFGKV.KVL"))));
    find<QSpinBox>("SizeSpin")->setValue(9);
    dlg_->OKBtnClick();
    QCOMPARE(kvl::OptionSettings.EditorFontSize, int16_t(9));
    QVERIFY(!QFile::exists(dirPath(QStringLiteral("CNFGKV.KVL"))));
    QVERIFY(!QFile::exists(dirPath(QStringLiteral("CNFGKV.BAK"))));
    QCOMPARE(script_.records().size(), 1);
    QCOMPARE(script_.records()[0].text,
             QStringLiteral("Please put the CNFGKV.KVL file in the KVLSHELL directory"));
}

void SetupDlgTest::storeKeepsEveryByteItDidNotChange()
{
    // A settings file as Store writes it, with system colours (high byte
    // 0x80), a link with its glyph and reserved bytes that are not zero.
    const QString glyph = dirPath(QStringLiteral("g.bmp"));
    QVERIFY(QImage(16, 16, QImage::Format_RGB32).save(glyph));
    kvl::TDftSettings file;
    file.Options.UnitSystem = 2;
    file.Options.IncludeHeader = 1;
    file.Options.EditorFontSize = 11;
    file.Options.EditorFontIndex = 1;
    file.Commands = {QStringLiteral("f77 %1"), QStringLiteral("make"), QStringLiteral("ls")};
    for (int i = 0; i < 6; ++i)
        file.Directories.Directories[size_t(i)] = QStringLiteral("/dir%1").arg(i);
    file.Directories.LinkApps = {QStringLiteral("viewer") + QLatin1Char('\x01') + glyph,
                                 QStringLiteral("xv"), QString(), QStringLiteral("feh"),
                                 QString()};
    file.Directories.EditorColors = {0x80000005, 0x80000008, 0x00123456, 0x000000FF};
    file.Directories.EditorStyles = {3, 2, 1, 0};
    // Nonzero reserved bytes and padding would show up in the comparison below if Store zeroed or
    // rebuilt them.
    file.Directories.Reserved8 = {1, 2, 3, 4, 5, 6, 7, 8};
    file.Directories.Reserved10 = {9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    file.Directories.Padding = {0xAB, 0xCD};
    const QString path = dirPath(QStringLiteral("KVLSHELL.DFT"));
    QVERIFY(kvl::saveDftFile(path, file));
    const QByteArray before = readFile(path);
    QCOMPARE(before.size(), 5452);

    // The dialog has to start from the file's own values, read by ReadDFT, for Store to have only
    // Commands[0] to change.
    QVERIFY(kvl::TSetupDlg::ReadDFT());
    QVERIFY(dlg_->FormActivate());
    find<QLineEdit>("Compile")->setText(QStringLiteral("f90 %1"));
    QTest::mouseClick(find<QPushButton>("Store"), Qt::LeftButton);
    QVERIFY(script_.records().isEmpty());

    // Every byte but those of the one field changed stays as it was.
    QByteArray field(256, '\0');
    field[0] = char(6);
    field.replace(1, 6, "f90 %1");
    QCOMPARE(readFile(path), before.left(20) + field + before.mid(276));
}

// QTEST_MAIN creates the application and runs every private slot; the moc include supplies the
// Q_OBJECT code for a class declared in this .cpp file.
QTEST_MAIN(SetupDlgTest)
#include "setup_qtest.moc"
