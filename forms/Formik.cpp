#include "forms/Formik.h"

#include "platform/FileRead.h"
#include "platform/Fonts.h"
#include "forms/FormControls.h"
#include "forms/FormGroups.h"
#include "forms/logic/FormModel.h"
#include "forms/logic/FormWriter.h"
#include "platform/PathResolver.h"
#include "shell/ChildHost.h"
#include "shell/FindDialogs.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"

#include "platform/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QFontMetrics>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace kvl {

namespace {

constexpr int Margin = 2;   // digit widths left of every label

int Right(const QWidget* w)
{
    return w->x() + w->width();
}

}  // namespace

// ---------------------------------------------------------------- measuring

int TFORMIKForm::GetHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

int TFORMIKForm::GetWidth(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(text + QStringLiteral("  "));
}

int TFORMIKForm::aveCharWidth(const QFont& font)
{
    return QFontMetrics(font).horizontalAdvance(
               QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
           / 52;
}

QFont TFORMIKForm::SlotFont(const TFormSlots& formSlots, int slot)
{
    const TFontSlot& s = formSlots.Font(slot);
    QFont font(InstalledFace(s.Name));
    font.setPointSize(std::max(1, s.Size));
    font.setBold(s.Style & fsBold);
    font.setItalic(s.Style & fsItalic);
    font.setUnderline(s.Style & fsUnderline);
    return font;
}

// ---------------------------------------------------------------- window

TFORMIKForm::TFORMIKForm(TChildHost& host, QWidget* parent)
    : TChildForm(FormWindow, host, parent)
{
    setObjectName(QStringLiteral("FORMIKForm"));
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TabControl = new QTabBar(client);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    TabControl->setFocusPolicy(Qt::NoFocus);
    TabControl->hide();   // tabs come only with the Source view
    layout->addWidget(TabControl);
    ScrollBox = new QScrollArea(client);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setWidgetResizable(false);
    NewScrollContent();
    // The area beside and below the content has the form's colour too.
    QPalette viewport = ScrollBox->viewport()->palette();
    viewport.setColor(QPalette::Window, Qt::white);
    ScrollBox->viewport()->setPalette(viewport);
    ScrollBox->viewport()->setAutoFillBackground(true);
    ScrollBox->viewport()->installEventFilter(this);
    connect(ScrollBox->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TFORMIKForm::RevealNear);
    layout->addWidget(ScrollBox);
    setWidget(client);

    // The canvas font of the window gives the units of the layout.
    const QFont canvas(FaceFont(QStringLiteral("Arial"), 10));
    LineHeight = GetHeight(canvas) + 2;
    DigitWidth = QFontMetrics(canvas).horizontalAdvance(QLatin1Char('8'));
    ValueWidth = 10 * aveCharWidth(font());

    CreateSourceView();
    // The window sees every key of its controls first.
    qApp->installEventFilter(this);
    connect(this, &QMdiSubWindow::aboutToActivate, this, &TFORMIKForm::FormActivate);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { KeepInView(now); });
}

TFORMIKForm::~TFORMIKForm()
{
    qApp->removeEventFilter(this);
    StopEditing();
    // The controls go before the items whose models they edit, whichever
    // road closes the window or the program.
    delete ScrollContent;
    ScrollContent = nullptr;
}

void TFORMIKForm::StopEditing()
{
    // The value box that holds the focus loses it as the window is hidden
    // or freed, and is not checked then: the close question has been
    // answered.
    for (const auto& entry : Items) {
        if (entry->ValueBox)
            entry->ValueBox->Item = nullptr;
    }
}

void TFORMIKForm::NewScrollContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ScrollContent"));
    content->setAutoFillBackground(true);
    if (ScrollContent) {
        // A form read again keeps the colour the content had.
        content->setPalette(ScrollContent->palette());
    } else {
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, Qt::white);
        // The colour that most controls take: they then need no palette
        // of their own.
        palette.setColor(QPalette::WindowText, Qt::black);
        palette.setColor(QPalette::Text, Qt::black);
        palette.setColor(QPalette::ButtonText, Qt::black);
        content->setPalette(palette);
    }
    // The font that most controls take.
    content->setFont(SlotFont(DefaultFormSlots(), 2));
    // The scroll box deletes the content it held.
    ScrollBox->setWidget(content);
    ScrollContent = content;
    FarPages.clear();

    myAppButton1 = new QToolButton(ScrollContent);
    myAppButton1->setObjectName(QStringLiteral("myAppButton1"));
    myAppButton1->setGeometry(0, 0, 25, 25);
    myAppButton1->hide();
}

void TFORMIKForm::DisposeContent()
{
    // The controls go with the content that holds them, in one pass:
    // deleted one by one, each of thousands of siblings would first be
    // looked up in its parent's list of children.
    NewScrollContent();
    EntryOfItem.clear();
    Items.clear();
    GroupIndex.clear();
    ContentExtent = 0;
    SetScrollRange(0);
}

void TFORMIKForm::FormActivate()
{
    Tag = TabControl->count() > 1 && TabControl->currentIndex() == 1 ? FormSourceWindow
                                                                     : FormWindow;
    ScrollBox->setVisible(Tag == FormWindow);
    Editor->setVisible(Tag == FormSourceWindow);
    emit Changed();
}

bool TFORMIKForm::eventFilter(QObject* watched, QEvent* event)
{
    // One notch of the wheel (120) scrolls the form view by 60 pixels.
    if (watched == ScrollBox->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = ScrollBox->verticalScrollBar();
        bar->setValue(bar->value() - wheel->angleDelta().y() / 2);
        return true;
    }
    if (watched == ScrollBox->viewport() && event->type() == QEvent::Resize)
        RevealNear();
    // The form's keys work with the focus on one of its inputs and with
    // nothing focused in it (the window itself has the focus then).
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && (watched == this || isAncestorOf(static_cast<QWidget*>(watched)))) {
        if (FormKeyDown(static_cast<QKeyEvent*>(event)))
            return true;
    }
    // The Source text follows the editor font of the settings, which the
    // Setup dialog may have changed while the window was open.
    if (Editor && watched == Editor->viewport() && event->type() == QEvent::Paint) {
        const int size = OptionSettings.EditorFontSize > 0 ? OptionSettings.EditorFontSize : 10;
        const QString name = InstalledFace(FontNameByIndex(OptionSettings.EditorFontIndex));
        if (Editor->font().pointSize() != size
            || UpperCaseStr(Editor->font().family()) != UpperCaseStr(name)) {
            QFont font(name);
            font.setPointSize(size);
            Editor->setFont(font);
        }
    }
    // The line under the mouse in the Source text, counted from 1.
    if (Editor && watched == Editor->viewport() && event->type() == QEvent::MouseMove) {
        const int y = int(static_cast<QMouseEvent*>(event)->position().y());
        Editor->viewport()->setToolTip(
            QStringLiteral("Line ")
            + QString::number(Editor->verticalScrollBar()->value() + y / 16 + 1));
    }
    return TChildForm::eventFilter(watched, event);
}

void TFORMIKForm::ShowItemLine(const TFormItem* item)
{
    // A form opened without its Source view has no line to show.
    if (!item || TabControl->count() == 0)
        return;
    const int lineNo = item->DeckLineNo;
    TabControl->setCurrentIndex(1);
    if (!SourceShown)
        TabControlChange();
    const QTextBlock block = Editor->document()->findBlockByNumber(lineNo - 1);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    Editor->setTextCursor(cursor);
}

void TFORMIKForm::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // A window that goes edits nothing more.
    StopEditing();
    TChildForm::closeEvent(event);
}

bool TFORMIKForm::DCKChanged() const
{
    if (Document.Changed())
        return true;
    // A form opened for editing has changed when its Source text has.
    return TabControl->count() > 1 && Editor->document()->isModified();
}

int TFORMIKForm::InputErrorCode() const
{
    return ReadFailed || const_cast<TFormDocument&>(Document).FirstRefused() ? 100 : 0;
}

void TFORMIKForm::ClearModify()
{
    Document.ClearModify();
    for (const auto& entry : Items) {
        if (entry->ValueBox)
            entry->ValueBox->setModified(false);
    }
}

void TFORMIKForm::ConvertUnits(int fromSystem, int toSystem)
{
    Document.ConvertUnits(fromSystem, toSystem);
    if (fromSystem == toSystem)
        return;
    for (const auto& entry : Items) {
        if (entry->Item.Kind != fkValue || !entry->ValueBox)
            continue;
        const TFormItem& item = entry->Item;
        entry->ValueBox->setText(item.BoxText);
        entry->ValueBox->setCursorPosition(0);
        entry->ValueBox->setModified(false);
        if (entry->UnitsCtl)
            entry->UnitsCtl->setText(ShownUnits(item, toSystem));
    }
}

void TFORMIKForm::SetScrollRange(int height)
{
    ScrollRange = std::max(0, height);
    ScrollContent->resize(std::max(ContentExtent, 1), std::max(ScrollRange, 1));
}

void TFORMIKForm::UpdateContentExtent()
{
    // Rows only move up and down after the layout, so the width is taken
    // once, when the form has been arranged.
    int width = ContentWidth + Margin * DigitWidth;
    for (QWidget* child : ScrollContent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A page counts by what it shows, not by its hidden boxes.
        if (!IsFormPage(child)) {
            if (!child->isHidden())
                width = std::max(width, Right(child));
            continue;
        }
        for (QWidget* held : child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!held->isHidden())
                width = std::max(width, child->x() + Right(held));
        }
    }
    ContentExtent = width;
    SetScrollRange(ScrollRange);
}

namespace {

// What lies this far above or below the window is left hidden at first, in
// heights of the screen: enough that a page of the keys or a few turns of
// the wheel land on rows already shown.
constexpr int RevealAbove = 1;
constexpr int RevealBelow = 2;

int ScreenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size().height() : 768;
}

}  // namespace

void TFORMIKForm::ShowNearPages()
{
    FarPages.clear();
    for (QObject* child : ScrollContent->children()) {
        if (IsFormPage(child))
            FarPages.push_back(static_cast<QWidget*>(child));
    }
    RevealNear();
}

void TFORMIKForm::RevealNear()
{
    RevealAround(ScrollBox->verticalScrollBar()->value());
}

void TFORMIKForm::RevealAround(int top)
{
    if (FarPages.empty())
        return;
    const int unit = std::max(ScreenHeight(), ScrollBox->viewport()->height());
    const auto far = [&](const QWidget* page) {
        return page->y() + page->height() < top - RevealAbove * unit
               || page->y() > top + RevealBelow * unit;
    };
    const auto near = std::stable_partition(FarPages.begin(), FarPages.end(), far);
    for (auto it = near; it != FarPages.end(); ++it)
        (*it)->show();
    FarPages.erase(near, FarPages.end());
}

void TFORMIKForm::BoxTextChanged(TFormItem& item, const QString& text)
{
    for (const TFormItem* follower : Document.SetBoxText(item, text)) {
        const TFormEntry* other = EntryOfItem.value(follower);
        if (other && other->ValueBox && other->ValueBox->text() != follower->BoxText) {
            other->ValueBox->setText(follower->BoxText);
            other->ValueBox->setCursorPosition(0);
        }
    }
}

void TFORMIKForm::KeepInView(QWidget* focused)
{
    if (!focused || !ScrollContent->isAncestorOf(focused))
        return;
    // The row of the focused control: the control, and its label, which
    // stands left of it in the same row.
    QRect row(focused->mapTo(ScrollContent, QPoint(0, 0)), focused->size());
    const TFormItem* item = ItemOfControl(focused);
    const TFormEntry* entry = item ? EntryOfItem.value(item) : nullptr;
    if (entry && entry->LabelCtl && !entry->LabelCtl->text().isEmpty()) {
        const TDescriptor* label = entry->LabelCtl;
        row = row.united(QRect(label->mapTo(ScrollContent, QPoint(0, 0)), label->size()));
    }
    // A few pixels round it, so that the focus frame shows too.
    row.adjust(-4, -4, 4, 4);
    const auto bring = [](QScrollBar* bar, int start, int end, int page) {
        int value = bar->value();
        if (end > value + page)
            value = end - page;
        // The start wins over the end when the row is wider than the view.
        if (start < value)
            value = start;
        bar->setValue(value);
    };
    bring(ScrollBox->verticalScrollBar(), row.top(), row.bottom() + 1,
          ScrollBox->viewport()->height());
    bring(ScrollBox->horizontalScrollBar(), row.left(), row.right() + 1,
          ScrollBox->viewport()->width());
}

void TFORMIKForm::RevealAll()
{
    for (QWidget* page : FarPages)
        page->show();
    FarPages.clear();
}

// ---------------------------------------------------------------- commands

bool TFORMIKForm::SaveCommand()
{
    if (Tag == FormWindow) {
        // The values are checked once, on the way to the disk: a refused
        // one keeps the form from being written.
        return WriteDeck(FileName(), false);
    }
    if (Tag == FormSourceWindow)
        return Save() && SaveSourceText(TFormWriteMode::SourceTemp, QStringLiteral("~temp.kvd"));
    return false;
}

QString TFORMIKForm::SaveAsProposal(const QString& plotDataFile) const
{
    Q_UNUSED(plotDataFile);
    return FileName();
}

bool TFORMIKForm::SaveAsReady()
{
    if (Tag == FormWindow)
        return CheckValues();
    return true;
}

void TFORMIKForm::SaveAs(const QString& name)
{
    if (Tag == FormWindow) {
        // Save As writes from the form's own lines, whatever became of its
        // file on the disk.
        if (WriteDeckTo(name, false, true))
            SetFileName(name);
        Host().ShowInputItem(name);
        Host().SetCurrentInputFile(name);
    } else if (Tag == FormSourceWindow) {
        Host().SetCurrentInputFile(name);
        // The named file is written even when the Source text is unchanged,
        // and the form is read again from it.
        const bool written = SaveSourceText(TFormWriteMode::SourceSaveAs, name);
        SetFileName(name);
        if (written)
            ReadSourceAgain();
        SaveSourceText(TFormWriteMode::SourceTemp, QStringLiteral("~temp.kvd"));
    }
}

TInput* TFORMIKForm::FocusedValueBox() const
{
    if (Tag != FormWindow)
        return nullptr;
    // The window's own focus: the box it gives the keys to when active.
    auto* box = qobject_cast<TInput*>(focusWidget());
    return box && isAncestorOf(box) ? box : nullptr;
}

void TFORMIKForm::EditUndo()
{
    if (Tag == FormSourceWindow)
        Editor->undo();
}

void TFORMIKForm::EditCut()
{
    if (TInput* box = FocusedValueBox())
        box->cut();
    else if (Tag == FormSourceWindow)
        Editor->cut();
}

void TFORMIKForm::EditCopy()
{
    if (TInput* box = FocusedValueBox())
        box->copy();
    else if (Tag == FormSourceWindow)
        Editor->copy();
}

void TFORMIKForm::EditPaste()
{
    if (TInput* box = FocusedValueBox())
        box->paste();
    else if (Tag == FormSourceWindow)
        Editor->paste();
}

QWidget* TFORMIKForm::FindDialogWindow() const
{
    return Tag == FormSourceWindow ? Editor->FindDialog : nullptr;
}

QWidget* TFORMIKForm::ReplaceDialogWindow() const
{
    return Tag == FormSourceWindow ? Editor->ReplaceDialog : nullptr;
}

void TFORMIKForm::SearchAgain(bool lastFind, bool lastReplace)
{
    if (Tag != FormSourceWindow)
        return;
    if (lastFind)
        Editor->Find();
    else if (lastReplace)
        Editor->Replace(false);
}

bool TFORMIKForm::ReadyToRun()
{
    return Tag != FormWindow || CheckAssigns();
}

bool TFORMIKForm::SaveBeforeRun(const QString& deck)
{
    if (Tag == FormWindow) {
        if (!WriteDeck(deck, false))
            return false;
        // The Source view's copy follows the values just written.
        if (TabControl && TabControl->count() == 2)
            SaveSourceText(TFormWriteMode::SourceTemp, QStringLiteral("~temp.kvd"));
        return true;
    }
    return Save() && SaveSourceText(TFormWriteMode::SourceTemp, QStringLiteral("~temp.kvd"));
}

}  // namespace kvl
