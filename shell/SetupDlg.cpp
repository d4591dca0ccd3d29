/*
 * Builds the six-page Setup dialog and moves settings between its controls and the program's
 * globals. ReadDFT loads KVLSHELL.DFT into the globals. FormActivate copies OptionSettings,
 * DirectorySettings, Commands, LinkGlyphs and the CNFGKV.KVL flags into the controls. OKBtnClick
 * writes the controls back and rewrites CNFGKV.KVL, and StoreClick does the same and then saves
 * KVLSHELL.DFT. Tabs and pages are matched by index, and each row's name table, control array and
 * settings array share one index. TColorBox shows each editor colour and carries its stored number
 * from FormActivate to OKBtnClick.
 */
#include "shell/SetupDlg.h"

#include "platform/Dialogs.h"
#include "platform/PathResolver.h"
#include "shell/Lib1Widgets.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"
#include "shell/logic/SettingsFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvl {

// ---------------------------------------------------------------- TColorBox

TColorBox::TColorBox(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setFixedSize(40, 20);
    setCursor(Qt::PointingHandCursor);
}

// Both fields come from the chosen QColor, so a number loaded earlier by setValue is replaced by
// the conversion of the new colour.
void TColorBox::setColor(const QColor& color)
{
    color_ = color;
    value_ = QColorToColor(color);
    update();
}

// value_ is the number as given, not a conversion back from color_. OKBtnClick therefore writes
// back exactly what FormActivate loaded unless the user picked another colour; color_ is used only
// for painting.
void TColorBox::setValue(uint32_t value)
{
    color_ = ColorToQColor(value);
    value_ = value;
    update();
}

void TColorBox::mousePressEvent(QMouseEvent* event)
{
    // Only the left button opens the colour dialog; the base handler still runs for every button.
    if (event->button() == Qt::LeftButton)
        emit pressed();
    QFrame::mousePressEvent(event);
}

void TColorBox::paintEvent(QPaintEvent* event)
{
    {
        // The painter lives in its own scope so it is destroyed before QFrame::paintEvent paints
        // the frame. Qt allows one active painter on a widget at a time, and this order draws the
        // frame over the fill.
        QPainter p(this);
        p.fillRect(contentsRect(), color_);
    }
    QFrame::paintEvent(event);
}

// ---------------------------------------------------------------- TSetupDlg

namespace {

// Index i of both tables names and labels ConfigBoxes_[i], whose state is flags[i] in the
// CNFGKV.KVL helpers, so the two tables must keep the same order.
const char* const ConfigNames[7] = {
    "SimStatus", "WriteHeader", "WriteLabels", "WriteUnits",
    "CheckUnlinked", "CheckInputOutput", "PrintWarnings",
};
const char* const ConfigCaptions[7] = {
    "Display Simulation Status", "Write KORVAL Header", "Write Printer Labels",
    "Write Output Units", "Check for Unlinked Subroutines",
    "Check Input-Output Connections", "Print Warning Messages",
};
// Index i pairs with Directories_[i] and DirectorySettings.Directories[i]. FormActivate renames
// the label at index 1.
const char* const DirectoryNames[6] = {
    "KORVALDir", "DORVIKDir", "ZELMORDir", "VORLIXDir", "WAXELDir", "SHEDRADir",
};
const char* const DirectoryLabels[6] = {
    "KORVAL", "DORVIK", "ZELMOR", "VORLIX", "WAXEL", "SHEDRA",
};
// Row i is colour box and style combo i, which are stored in EditorColors[i] and EditorStyles[i].
const char* const TextClassLabels[4] = {
    "KVLSHELL commands", "Disabled commands", "KORVAL comments", "KORVAL keywords",
};
// The combo index of a style (0 to 3) is the style number stored; FormActivate shows any other
// stored number as no choice.
const char* const StyleNames[4] = {"Normal", "Bold", "Italic", "Underline"};

// The picture a link button shows until a bitmap is chosen for it.
QIcon defaultGlyph()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 11);
    // p.end() runs before the pixmap is wrapped in the icon, so painting is finished when QIcon
    // takes it.
    p.fillRect(2, 3, 12, 3, QColor(0, 0, 128));
    p.end();
    return QIcon(pm);
}

QString dftPath()
{
    // The path is left unresolved here; StoreClick passes it through resolvePath, ReadDFT does
    // not.
    return ProgramDir + QStringLiteral("/KVLSHELL.DFT");
}

QString cnfgMissingText()
{
    return QStringLiteral("Please put the CNFGKV.KVL file in the KVLSHELL directory");
}

void warn(const QString& text)
{
    // An OK-only warning through the platform dialogs. ReadDFT uses it when a file was only partly
    // usable.
    MessageRequest request;
    request.caption = QStringLiteral("Warning");
    request.text = text;
    request.type = MessageType::Warning;
    request.buttons = Ok;
    request.defaultButton = Ok;
    dialogs().message(request);
}

QLineEdit* makeEdit(const char* name, QWidget* parent)
{
    // Every text field of the dialog is made here, so all share the 255-character cap and an
    // object name by which they can be found.
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(255);
    return edit;
}

}  // namespace

TSetupDlg::TSetupDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetupDlg"));
    setWindowTitle(QStringLiteral("KVLSHELL Setup"));

    Notebook_ = new QStackedWidget(this);
    Notebook_->setObjectName(QStringLiteral("Notebook"));
    QStringList captions;
    // The lambda appends to captions as it adds to Notebook_, so tab i, caption i and page i
    // always agree; TabSetClick relies on that.
    auto addPage = [&](const QString& caption) {
        auto* page = new QWidget(Notebook_);
        page->setObjectName(caption + QStringLiteral("Page"));
        Notebook_->addWidget(page);
        captions << caption;
        return page;
    };

    // Config: the run flags of CNFGKV.KVL lines 2 to 8.
    {
        QWidget* page = addPage(QStringLiteral("Config"));
        auto* group = new QGroupBox(QStringLiteral("Configure"), page);
        auto* gl = new QVBoxLayout(group);
        for (int i = 0; i < 7; ++i) {
            auto* box = new QCheckBox(QLatin1String(ConfigCaptions[i]), group);
            box->setObjectName(QLatin1String(ConfigNames[i]));
            gl->addWidget(box);
            ConfigBoxes_[size_t(i)] = box;
        }
        auto* pl = new QVBoxLayout(page);
        pl->addWidget(group);
        pl->addStretch();
    }

    // FORMIK: unit system and the two include defaults.
    {
        QWidget* page = addPage(QStringLiteral("FORMIK"));
        auto* units = new QGroupBox(QStringLiteral("Units"), page);
        auto* ul = new QVBoxLayout(units);
        // Both radio buttons share the group box, so Qt keeps them exclusive. OKBtnClick stores 1
        // for Sib_ and 2 otherwise.
        Sib_ = new QRadioButton(QStringLiteral("Primary units"), units);
        Sib_->setObjectName(QStringLiteral("SIB"));
        English_ = new QRadioButton(QStringLiteral("Secondary units"), units);
        English_->setObjectName(QStringLiteral("English"));
        ul->addWidget(Sib_);
        ul->addWidget(English_);
        auto* defaults = new QGroupBox(QStringLiteral("Include Defaults"), page);
        auto* dl = new QVBoxLayout(defaults);
        Header_ = new QCheckBox(QStringLiteral("Header"), defaults);
        Header_->setObjectName(QStringLiteral("Header"));
        SimCard_ = new QCheckBox(QStringLiteral("Simulation card"), defaults);
        SimCard_->setObjectName(QStringLiteral("SimCard"));
        dl->addWidget(Header_);
        dl->addWidget(SimCard_);
        auto* pl = new QVBoxLayout(page);
        pl->addWidget(units);
        pl->addWidget(defaults);
        pl->addStretch();
    }

    // Compile: the three commands.
    {
        QWidget* page = addPage(QStringLiteral("Compile"));
        auto* group = new QGroupBox(QStringLiteral("Compiler"), page);
        auto* gl = new QGridLayout(group);
        // These three fields map to Commands[0], Commands[1] and Commands[2] in FormActivate and
        // OKBtnClick.
        Compile_ = makeEdit("Compile", group);
        Build_ = makeEdit("Build", group);
        DosCommand_ = makeEdit("DOSCommand", group);
        gl->addWidget(new QLabel(QStringLiteral("Compile"), group), 0, 0);
        gl->addWidget(Compile_, 0, 1);
        gl->addWidget(new QLabel(QStringLiteral("Rebuild"), group), 1, 0);
        gl->addWidget(Build_, 1, 1);
        gl->addWidget(new QLabel(QStringLiteral("User Command"), group), 2, 0);
        gl->addWidget(DosCommand_, 2, 1);
        auto* pl = new QVBoxLayout(page);
        pl->addWidget(group);
        pl->addStretch();
    }

    // Directories of the runner and the outside programs.
    {
        QWidget* page = addPage(QStringLiteral("Directories"));
        auto* group = new QGroupBox(QStringLiteral("Directories"), page);
        auto* gl = new QGridLayout(group);
        for (int i = 0; i < 6; ++i) {
            auto* label = new QLabel(QLatin1String(DirectoryLabels[i]), group);
            // Only the label at index 1 is kept, because FormActivate changes its text depending
            // on UseMoltera.
            if (i == 1) {
                label->setObjectName(QStringLiteral("DORVIKLabel"));
                DorvikLabel_ = label;
            }
            Directories_[size_t(i)] = makeEdit(DirectoryNames[i], group);
            gl->addWidget(label, i, 0);
            gl->addWidget(Directories_[size_t(i)], i, 1);
        }
        auto* pl = new QVBoxLayout(page);
        pl->addWidget(group);
        pl->addStretch();
    }

    // Links: the application programs of the input forms' link buttons.
    {
        QWidget* page = addPage(QStringLiteral("Links"));
        auto* group = new QGroupBox(QStringLiteral("Link File Application Names"), page);
        auto* gl = new QGridLayout(group);
        gl->addWidget(new QLabel(
            QStringLiteral("Leave field blank to automatically search for application."),
            group), 0, 0, 1, 3);
        const QIcon glyph = defaultGlyph();
        // Button 0 gets the default glyph but is hidden and never placed in the layout; it exists
        // so LinkGlyph(0) has an icon. Buttons 1 to 4 each pair with LinkFiles_[i - 1].
        for (int i = 0; i <= 4; ++i) {
            auto* button = new QToolButton(group);
            button->setObjectName(QStringLiteral("SpeedButton%1").arg(i));
            button->setIcon(glyph);
            button->setIconSize(QSize(16, 16));
            SpeedButtons_[size_t(i)] = button;
            if (i == 0) {
                button->hide();
                continue;
            }
            LinkFiles_[size_t(i - 1)] =
                makeEdit(QStringLiteral("LinkFile%1E").arg(i).toLatin1().constData(), group);
            gl->addWidget(new QLabel(QStringLiteral("%1.").arg(i), group), i, 0);
            gl->addWidget(LinkFiles_[size_t(i - 1)], i, 1);
            gl->addWidget(button, i, 2);
            // i is captured by value as the 1-based tag, which SpeedButton1Click turns into
            // LinkGlyphs[tag - 1] and SpeedButtons_[tag].
            connect(button, &QToolButton::clicked, this, [this, i] { SpeedButton1Click(i); });
        }
        auto* pl = new QVBoxLayout(page);
        pl->addWidget(group);
        pl->addStretch();
    }

    // Font of the text windows and the colours of the source view.
    {
        QWidget* page = addPage(QStringLiteral("Font"));
        FontBox_ = new QComboBox(page);
        FontBox_->setObjectName(QStringLiteral("FontBox"));
        SizeSpin_ = new QSpinBox(page);
        SizeSpin_->setObjectName(QStringLiteral("SizeSpin"));
        // QSpinBox clamps to this range, so a stored size of 60 shows as 50, and OKBtnClick then
        // writes 50.
        SizeSpin_->setRange(6, 50);
        auto* fl = new QGridLayout;
        fl->addWidget(new QLabel(QStringLiteral("Font Name"), page), 0, 0);
        fl->addWidget(FontBox_, 0, 1);
        fl->addWidget(new QLabel(QStringLiteral("Font Size"), page), 1, 0);
        fl->addWidget(SizeSpin_, 1, 1);
        auto* group = new QGroupBox(QStringLiteral("FORMIK Editor Text"), page);
        auto* gl = new QGridLayout(group);
        for (int i = 0; i < 4; ++i) {
            // Tags are 1-based; Color1BoxMouseDown and ComboBox1Click subtract one to reach the
            // arrays.
            const int tag = i + 1;
            auto* box = new TColorBox(group);
            box->setObjectName(QStringLiteral("Color%1Box").arg(tag));
            ColorBoxes_[size_t(i)] = box;
            auto* styles = new QComboBox(group);
            styles->setObjectName(QStringLiteral("ComboBox%1").arg(tag));
            for (const char* name : StyleNames)
                styles->addItem(QLatin1String(name));
            StyleBoxes_[size_t(i)] = styles;
            gl->addWidget(new QLabel(QLatin1String(TextClassLabels[i]), group), i, 0);
            gl->addWidget(box, i, 1);
            gl->addWidget(styles, i, 2);
            connect(box, &TColorBox::pressed, this, [this, tag] { Color1BoxMouseDown(tag); });
            // activated: a choice of the user, not the filling of the list.
            connect(styles, &QComboBox::activated, this,
                    [this, tag](int index) { ComboBox1Click(tag, index); });
        }
        auto* pl = new QVBoxLayout(page);
        pl->addLayout(fl);
        pl->addWidget(group);
        pl->addStretch();
    }

    // The tabs are the page captions, at the bottom.
    TabSet_ = new QTabBar(this);
    TabSet_->setObjectName(QStringLiteral("TabSet"));
    TabSet_->setShape(QTabBar::RoundedSouth);
    for (const QString& caption : captions)
        TabSet_->addTab(caption);
    // Since pages and tabs were built in the same order, the tab index is used directly as the
    // page index.
    connect(TabSet_, &QTabBar::currentChanged, this, [this](int index) { TabSetClick(index); });

    auto* okBtn = new QPushButton(QStringLiteral("OK"), this);
    okBtn->setObjectName(QStringLiteral("OKBtn"));
    // The default button makes Enter run OKBtnClick.
    okBtn->setDefault(true);
    auto* store = new QPushButton(QStringLiteral("Store"), this);
    store->setObjectName(QStringLiteral("Store"));
    auto* cancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(okBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(cancelBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(store, &QPushButton::clicked, this, [this] { StoreClick(); });
    // A script presses these as a user would, so that they do their work.
    setProperty(kSeamButtonsProperty,
                QStringList{QStringLiteral("OK"), QStringLiteral("Store"), QStringLiteral("Cancel")});

    // Pages sit above the tabs on the left and take all spare width (stretch 1); the buttons form
    // a column on the right.
    auto* left = new QVBoxLayout;
    left->addWidget(Notebook_);
    left->addWidget(TabSet_);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(okBtn);
    buttons->addWidget(store);
    buttons->addWidget(cancelBtn);
    buttons->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(buttons);
}

bool TSetupDlg::ReadDFT()
{
    const QString path = dftPath();
    // Loading starts from the current values, so for a Short file the settings it lacks keep what
    // they held.
    TDftSettings settings = currentDftSettings();
    QString error;
    switch (loadDftFile(path, settings, &error)) {
    // Missing and Unreadable return before anything is applied, leaving the globals as they were.
    case DftLoadResult::Missing:
        ShowKindMessage(QStringLiteral("Please copy the KVLSHELL.DFT file into the ") + ProgramDir
                            + QStringLiteral(" directory."),
                        mkError, true);
        return false;
    case DftLoadResult::Unreadable:
        ShowKindMessage(QStringLiteral("The settings file ") + path
                            + QStringLiteral(" could not be read: ") + error,
                        mkError, true);
        return false;
    case DftLoadResult::Short:
        // Short and Oversized apply what was read before warning, and still count as success.
        applyDftSettings(settings);
        warn(QStringLiteral("The settings file ") + path
             + QStringLiteral(" is incomplete: the settings it does not hold keep their "
                              "previous values."));
        return true;
    case DftLoadResult::Oversized:
        applyDftSettings(settings);
        warn(QStringLiteral("The settings file ") + path
             + QStringLiteral(" is longer than its contents: the bytes after them were "
                              "ignored."));
        return true;
    case DftLoadResult::Loaded:
        break;
    }
    applyDftSettings(settings);
    return true;
}

bool TSetupDlg::FormActivate()
{
    const TOptionSettings& o = OptionSettings;
    // Any unit number other than 1 checks the secondary units.
    if (o.UnitSystem == 1)
        Sib_->setChecked(true);
    else
        English_->setChecked(true);
    Header_->setChecked(o.IncludeHeader == 1);
    SimCard_->setChecked(o.IncludeSimCard == 1);
    Compile_->setText(Commands[0]);
    Build_->setText(Commands[1]);
    DosCommand_->setText(Commands[2]);
    for (size_t i = 0; i < Directories_.size(); ++i)
        Directories_[i]->setText(DirectorySettings.Directories[i]);
    for (size_t i = 0; i < LinkFiles_.size(); ++i) {
        LinkFiles_[i]->setText(DirectorySettings.LinkApps[i]);
        // A glyph that fails to load leaves the button's previous icon.
        if (!LinkGlyphs[i].isEmpty())
            LoadGlyph(int(i) + 1, LinkGlyphs[i]);
    }

    const QString cnfgPath = ProgramDir + QStringLiteral("/CNFGKV.KVL");
    if (!isFile(cnfgPath)) {
        ShowKindMessage(cnfgMissingText(), mkInformation, true);
        return false;
    }

    // Set on every activation, so the label follows UseMoltera at the time the dialog opens.
    DorvikLabel_->setText(UseMoltera ? QStringLiteral("MOLTERA") : QStringLiteral("DORVIK"));

    CnfgFlags flags{};
    QString error;
    // On a read failure the flag boxes keep whatever they showed before.
    if (!readCnfgFlags(cnfgPath, flags, &error)) {
        ShowKindMessage(QStringLiteral("The file ") + resolvePath(cnfgPath)
                            + QStringLiteral(" could not be read: ") + error,
                        mkError, true);
        return false;
    }
    for (size_t i = 0; i < ConfigBoxes_.size(); ++i)
        ConfigBoxes_[i]->setChecked(flags[i]);

    // A stored size below 1 shows as 10; OKBtnClick then stores 10.
    SizeSpin_->setValue(o.EditorFontSize < 1 ? 10 : o.EditorFontSize);
    // Cleared first so that opening the dialog again does not duplicate the five names.
    FontBox_->clear();
    for (int i = 0; i <= 4; ++i)
        FontBox_->addItem(FontNameByIndex(i));
    const int fontIndex = o.EditorFontIndex;
    // An index outside 0 to 4 leaves no font chosen.
    FontBox_->setCurrentIndex(fontIndex >= 0 && fontIndex <= 4 ? fontIndex : -1);
    for (size_t i = 0; i < ColorBoxes_.size(); ++i) {
        ColorBoxes_[i]->setValue(DirectorySettings.EditorColors[i]);
        const int style = DirectorySettings.EditorStyles[i];
        StyleBoxes_[i]->setCurrentIndex(style >= 0 && style <= 3 ? style : -1);
    }
    return true;
}

void TSetupDlg::OKBtnClick()
{
    setResult(QDialog::Accepted);

    // The old unit number is read before it is overwritten. If the old value is 1 and English_ is
    // checked, the callback gets (1, 2); it is called even when nothing changed, as (1, 1).
    const int oldUnits = OptionSettings.UnitSystem;
    OptionSettings.UnitSystem = Sib_->isChecked() ? 1 : 2;
    if (ConvertFormUnits)
        ConvertFormUnits(oldUnits, OptionSettings.UnitSystem);

    TOptionSettings& o = OptionSettings;
    // These two fields are reset to fixed values on every apply, whatever the loaded file held.
    o.Reserved1 = 1;
    o.Reserved3.fill(0);
    o.IncludeHeader = Header_->isChecked() ? 1 : 0;
    o.IncludeSimCard = SimCard_->isChecked() ? 1 : 0;
    o.EditorFontSize = int16_t(SizeSpin_->value());
    o.EditorFontIndex = int16_t(FontBox_->currentIndex());  // -1 when none
    // Called after the font fields are stored, so the callback sees the new size and index.
    if (EditorFontChanged)
        EditorFontChanged();

    TDirectorySettings& d = DirectorySettings;
    for (size_t i = 0; i < Directories_.size(); ++i)
        d.Directories[i] = Directories_[i]->text();
    // The dialog edits six directories; the seventh slot is emptied on every apply. LinkApps[4]
    // and Commands from index 3 are likewise cleared below.
    d.Directories[6].clear();
    for (size_t i = 0; i < LinkFiles_.size(); ++i) {
        QString app;
        QString glyph;
        // Any glyph part typed in the field is dropped and LinkGlyphs[i] is appended instead. An
        // entry whose LinkGlyphs[i] is empty is stored as the application name alone.
        splitLinkEntry(LinkFiles_[i]->text(), app, glyph);
        if (!LinkGlyphs[i].isEmpty())
            app += QLatin1Char(LinkGlyphSeparator) + LinkGlyphs[i];
        d.LinkApps[i] = app;
    }
    d.LinkApps[4].clear();
    for (size_t i = 0; i < ColorBoxes_.size(); ++i)
        d.EditorColors[i] = ColorBoxes_[i]->value();

    Commands[0] = Compile_->text();
    Commands[1] = Build_->text();
    Commands[2] = DosCommand_->text();
    for (size_t i = 3; i < Commands.size(); ++i)
        Commands[i].clear();

    CnfgFlags flags{};
    for (size_t i = 0; i < ConfigBoxes_.size(); ++i)
        flags[i] = ConfigBoxes_[i]->isChecked();
    QString error;
    // Every outcome goes on to accept, so the other settings stay applied even when the flags file
    // could not be written.
    switch (rewriteCnfgFile(ProgramDir, flags, &error)) {
    case CnfgRewriteResult::Written:
        break;
    case CnfgRewriteResult::Missing:
        // Gone since the dialog opened: the other settings still apply.
        ShowKindMessage(cnfgMissingText(), mkInformation, true);
        break;
    case CnfgRewriteResult::Failed:
        // The error names the file that failed: the backup or the flags file.
        ShowKindMessage(QStringLiteral("The run flags could not be stored: ") + error
                            + QStringLiteral(". The previous CNFGKV.KVL was kept."),
                        mkError, true);
        break;
    }
    accept();
}

void TSetupDlg::StoreClick()
{
    // OKBtnClick runs first so that the globals, which currentDftSettings reads, hold the dialog's
    // values when the file is written.
    OKBtnClick();
    // Set after OKBtnClick and before the settings are gathered, so the written file carries this
    // count.
    DirectorySettings.LinkCount = 5;
    const QString path = resolvePath(dftPath());
    QString error;
    if (!saveDftFile(path, currentDftSettings(), &error)) {
        ShowKindMessage(QStringLiteral("The settings could not be stored in ") + path
                            + QStringLiteral(": ") + error
                            + QStringLiteral(". The previous file was kept."),
                        mkError, true);
    }
    accept();
}

void TSetupDlg::reject()
{
    // QDialog::reject is never reached. OKBtnClick sets the result to Accepted and calls accept,
    // so the caller sees Accepted after Escape as after OK.
    OKBtnClick();
}

QIcon TSetupDlg::LinkGlyph(int index) const
{
    // Any index outside 0 to 4 gives a null icon.
    if (index < 0 || index > 4)
        return QIcon();
    return SpeedButtons_[size_t(index)]->icon();
}

void TSetupDlg::TabSetClick(int index)
{
    Notebook_->setCurrentIndex(index);
}

void TSetupDlg::SpeedButton1Click(int tag)
{
    FileDialogRequest request;
    request.caption = QStringLiteral("Select a bitmap for the button (16 x 16 or 32 x 16 pixels)");
    request.filter = QStringLiteral("Bitmaps (*.bmp)|*.bmp");
    request.defaultExt = QStringLiteral("bmp");
    const FileDialogResult chosen = dialogs().openFile(request);
    // A cancelled file dialog changes nothing.
    if (!chosen)
        return;
    // The file name is kept before the picture is tried, so it is stored at OK even if loading
    // fails below.
    LinkGlyphs[size_t(tag - 1)] = chosen.fileName;
    LoadGlyph(tag, chosen.fileName);
}

void TSetupDlg::LoadGlyph(int tag, const QString& file)
{
    const QImage image = LoadPictureOrTell(file, 96, file);
    // A null image leaves the button's icon and size as they were.
    if (image.isNull())
        return;
    QIcon icon;
    // An image 32 pixels wide, say 32 x 16, becomes two 16 x 16 pixmaps, and the icon size is 16 x
    // 16. An image of any other width is used whole, so a 24 x 24 image sets a 24 x 24 icon size.
    if (image.width() == 32) {
        // Two glyphs side by side: normal, then disabled.
        const int w = image.width() / 2;
        icon.addPixmap(QPixmap::fromImage(image.copy(0, 0, w, image.height())), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(image.copy(w, 0, w, image.height())),
                       QIcon::Disabled);
        // tag indexes SpeedButtons_ directly (1 to 4), since button 0 is the hidden default.
        SpeedButtons_[size_t(tag)]->setIconSize(QSize(w, image.height()));
    } else {
        icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
        SpeedButtons_[size_t(tag)]->setIconSize(image.size());
    }
    SpeedButtons_[size_t(tag)]->setIcon(icon);
}

void TSetupDlg::Color1BoxMouseDown(int tag)
{
    QList<QColor> custom;
    // The custom colours offered are the ColorValues global, converted one by one.
    for (uint32_t value : ColorValues)
        custom.append(ColorToQColor(value));
    TColorBox* box = ColorBoxes_[size_t(tag - 1)];
    // The dialog opens at the box's current colour. A choice goes through setColor, so the stored
    // number becomes the conversion of the chosen colour.
    if (const std::optional<QColor> chosen = dialogs().chooseColor(box->color(), custom))
        box->setColor(*chosen);
}

void TSetupDlg::ComboBox1Click(int tag, int index)
{
    // Colours reach DirectorySettings only in OKBtnClick, but a style choice is stored at once.
    DirectorySettings.EditorStyles[size_t(tag - 1)] = index;
}

}  // namespace kvl
