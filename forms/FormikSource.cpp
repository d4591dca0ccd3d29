// The Source view of an input form opened for editing: the tabs, the
// switch between the views through "~temp.kvd", the colouring of the
// lines, find and replace, the comment toggle, and the keys that move
// between the inputs of the form view.

#include "forms/FormControls.h"
#include "forms/HelpDlg.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "forms/Formik.h"
#include "forms/logic/FormFormat.h"
#include "forms/logic/FormModel.h"
#include "platform/TextFile.h"
#include "shell/DeckEditor.h"
#include "shell/EditorU.h"
#include "shell/logic/Printu.h"
#include "shell/ChildHost.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTabBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace kvl {

namespace {

const QString TempFile = QStringLiteral("~temp.kvd");

QTextCharFormat ClassFormat(int colorIndex, int styleIndex)
{
    QTextCharFormat format;
    format.setForeground(ColorToQColor(DirectorySettings.EditorColors[size_t(colorIndex)]));
    const int style = styleIndex < 0 ? 0 : DirectorySettings.EditorStyles[size_t(styleIndex)];
    format.setFontWeight(style == 1 ? QFont::Bold : QFont::Normal);
    format.setFontItalic(style == 2);
    format.setFontUnderline(style == 3);
    return format;
}

// Colours each line of the Source text by its class. The colours live in
// the layout, not in the text: colouring neither marks the text modified
// nor adds to what Undo undoes.
class TSourceColors final : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& text) override
    {
        QTextCharFormat format;
        if (text.startsWith(QLatin1String("*|#"))) {
            format = ClassFormat(1, 1);
        } else if (text.startsWith(QLatin1String("*|"))) {
            format = ClassFormat(0, 0);
        } else if (text.startsWith(QLatin1Char('*'))) {
            format = ClassFormat(2, 2);
        } else {
            const QString upper = UpperCaseStr(text.left(9));
            // EQUATIONS takes the style of the hidden markup on purpose.
            const int style = upper.startsWith(QLatin1String("CONSTANTS"))   ? 3
                              : upper.startsWith(QLatin1String("EQUATIONS")) ? 1
                                                                             : -1;
            format = ClassFormat(3, style);
        }
        setFormat(0, int(text.size()), format);
    }
};

// Inputs in group boxes and outside them are compared by their tops in
// the form's own coordinates, so that "below" means below on the screen.
int Top(const QWidget* w)
{
    const TFORMIKForm* form = OwningForm(const_cast<QWidget*>(w));
    return form && form->ScrollContent->isAncestorOf(w)
               ? w->mapTo(form->ScrollContent, QPoint(0, 0)).y()
               : w->y();
}

}  // namespace

void TFORMIKForm::CreateSourceView()
{
    Editor = new TDeckEditor(widget());
    Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Editor->UndoCommentOnlyWhenSelected = true;
    Editor->hide();
    Editor->viewport()->setMouseTracking(true);
    Editor->viewport()->installEventFilter(this);
    static_cast<QVBoxLayout*>(widget()->layout())->addWidget(Editor);
    new TSourceColors(Editor->document());
    connect(Editor, &TDeckEditor::Replaced, this, &TChildForm::Changed);

    connect(TabControl, &QTabBar::currentChanged, this, [this] {
        if (!SettingTabs)
            TabControlChange();
    });
}

void TFORMIKForm::LoadEditor(const QString& fileName)
{
    QList<QByteArray> lines;
    if (!readTextLines(fileName, lines))
        return;
    const bool encoded = IsEncodedFormName(fileName);
    QStringList text;
    text.reserve(lines.size());
    for (const QByteArray& line : lines) {
        const QString plain = fromLatin1Bytes(line);
        text.append(encoded ? DecodeLine(plain, true) : plain);
    }
    LoadTextIntoEdit(Editor, text.join(QLatin1Char('\n')));
}

void TFORMIKForm::ShowSourceTabs(bool sourceSelected)
{
    SettingTabs = true;
    while (TabControl->count() > 0)
        TabControl->removeTab(0);
    TabControl->addTab(QStringLiteral("FORMIK"));
    TabControl->addTab(QStringLiteral("Source"));
    TabControl->setCurrentIndex(sourceSelected ? 1 : 0);
    TabControl->show();
    SettingTabs = false;
    SourceShown = sourceSelected;
    LoadEditor(Document.FileName);
    Editor->document()->setModified(false);
    ClearModify();
    TabControlChange();
    // A form that could not be read is still edited in its Source text, in
    // a window of a size to edit in: the width of 80 columns of the form
    // and the height the form would have, as far as the MDI area allows.
    if (mdiArea() && isHidden()) {
        if (ReadFailed) {
            const QSize area = mdiArea()->viewport()->size();
            resize(std::min(area.width(), 80 * DigitWidth + 2 * DigitWidth + 40
                                              + Editor->verticalScrollBar()->sizeHint().width()),
                   area.height());
            move(0, 0);
        }
        show();
        mdiArea()->setActiveSubWindow(this);
    }
}

void TFORMIKForm::TabControlChange()
{
    SourceShown = TabControl->count() > 1 && TabControl->currentIndex() == 1;
    if (SourceShown) {
        // A form that could not be read has nothing to add to its text.
        if (DCKChanged() && !ReadFailed) {
            // The form's values go into its own lines, which are the text
            // the form was read from, whatever another window or an earlier
            // run left in the temporary file.
            if (!WriteDeck(TempFile, true)) {
                // A refused value is mended in the form view, which stays:
                // the Source text would not hold it.
                SettingTabs = true;
                TabControl->setCurrentIndex(0);
                SettingTabs = false;
                SourceShown = false;
                return;
            }
            LoadEditor(TempFile);
            Document.ChoiceChanged = true;
            // The refilled text differs from the file: Save, the question
            // before a run and the close question must all see it.
            Editor->document()->setModified(true);
        }
        ScrollBox->hide();
        Editor->show();
        Tag = FormSourceWindow;
        Colorize();
        QTextCursor caret(Editor->document());
        Editor->setTextCursor(caret);
        Editor->verticalScrollBar()->setValue(SourceTopLine);
        caret.setPosition(std::clamp(SourceCaret, 0, Editor->document()->characterCount() - 1));
        Editor->setTextCursor(caret);
        if (OptionSettings.EditorFontSize == 0)
            OptionSettings.EditorFontSize = 10;
        emit Changed();
    } else {
        ScrollBox->verticalScrollBar()->setValue(0);
        SourceTopLine = Editor->verticalScrollBar()->value();
        SourceCaret = Editor->textCursor().position();
        if (Editor->document()->isModified() || FormStale) {
            const QString saved = Document.FileName;
            // What the form's own file held when the form read or wrote it
            // stays the measure of a change by another program.
            const QByteArray stamp = Document.Stamp;
            SaveSourceText(TFormWriteMode::SourceTemp, TempFile);
            DisposeContent();
            ReadDeck(TempFile);
            Document.Stamp = stamp;
            SetFileName(saved);
        }
        Tag = FormWindow;
        Editor->hide();
        ScrollBox->show();
        emit Changed();
    }
}

void TFORMIKForm::Colorize()
{
    const bool modified = Editor->document()->isModified();
    QFont font(InstalledFace(FontNameByIndex(OptionSettings.EditorFontIndex)));
    font.setPointSize(OptionSettings.EditorFontSize > 0 ? OptionSettings.EditorFontSize : 10);
    Editor->setFont(font);
    if (auto* colors = Editor->document()->findChild<QSyntaxHighlighter*>())
        colors->rehighlight();
    Editor->document()->setModified(modified);
}

// ---------------------------------------------------------------- keys

QList<QWidget*> TFORMIKForm::Inputs() const
{
    // The inputs in tab order: the focus chain from the scroll box's
    // content, keeping the controls that take the focus by Tab.
    QList<QWidget*> inputs;
    QWidget* w = ScrollContent->nextInFocusChain();
    while (w && w != ScrollContent) {
        if (ScrollContent->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(ScrollContent)
            && (w->focusPolicy() & Qt::TabFocus))
            inputs.append(w);
        w = w->nextInFocusChain();
    }
    return inputs;
}

bool TFORMIKForm::FormKeyDown(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool formView = !SourceShown;
    QWidget* focused = QApplication::focusWidget();
    if (event->key() == Qt::Key_F1) {
        ShowItemHelp(focused);
        return true;
    }
    // Only the pages near the screen are shown: a key that steps from the
    // focused input reaches one shown near it; a key that goes to the first
    // or last input of the form, or starts with none focused, shows them all.
    const int key = event->key();
    const bool stepping = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Down
                          || key == Qt::Key_Up
                          || ((key == Qt::Key_PageDown || key == Qt::Key_PageUp)
                              && mods == Qt::NoModifier);
    const bool toEnd =
        ((key == Qt::Key_PageDown || key == Qt::Key_PageUp) && mods == Qt::ControlModifier)
        || ((key == Qt::Key_Home || key == Qt::Key_End) && mods == Qt::ShiftModifier);
    if (!stepping && !toEnd)
        return false;
    if (formView) {
        if (stepping && focused && ScrollContent->isAncestorOf(focused))
            RevealAround(Top(focused));
        else
            RevealAll();
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return false;
    const QList<QWidget*> inputs = Inputs();
    if (inputs.isEmpty())
        return false;
    const qsizetype at = inputs.indexOf(focused);
    auto focus = [](QWidget* w) { w->setFocus(Qt::TabFocusReason); };
    switch (event->key()) {
    case Qt::Key_PageDown:
        if (!formView)
            return false;
        if (mods == Qt::NoModifier)
            PageDown();
        else if (mods == Qt::ControlModifier)
            focus(inputs.last());
        else
            return false;
        return true;
    case Qt::Key_PageUp:
        if (!formView)
            return false;
        if (mods == Qt::NoModifier)
            PageUp();
        else if (mods == Qt::ControlModifier)
            focus(inputs.first());
        else
            return false;
        return true;
    case Qt::Key_Home:
        if (mods != Qt::ShiftModifier || !formView)
            return false;
        focus(inputs.first());
        return true;
    case Qt::Key_End:
        if (mods != Qt::ShiftModifier || !formView)
            return false;
        focus(inputs.last());
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up: {
        if (!formView)
            return false;
        if (at < 0) {
            focus(event->key() == Qt::Key_Down ? inputs.first() : inputs.last());
            return true;
        }
        const bool down = event->key() == Qt::Key_Down;
        QWidget* next = inputs[(at + (down ? 1 : inputs.size() - 1)) % inputs.size()];
        // A step that wraps round the form keeps the focus where it is. The
        // controls of one row stand a few pixels apart (a drop-down above
        // its label's top): only a step of half a row or more counts.
        const int slack = LineHeight / 2;
        if (down ? Top(next) >= Top(focused) - slack : Top(next) <= Top(focused) + slack)
            focus(next);
        return true;
    }
    default:
        return false;
    }
}

void TFORMIKForm::ShowItemHelp(QWidget* focused)
{
    THelpDlg dialog(this);
    if (const TFormItem* item = ItemOfControl(focused))
        dialog.HelpNumber = HelpNumberOf(*item);
    dialog.FileName = Document.FileName;
    dialog.Form = this;
    // The topic is loaded before the window is shown, so that a scripted
    // run records the caption it would show.
    dialog.FormActivate();
    dialogs().runModal(dialog);
}

void TFORMIKForm::PageDown()
{
    const QList<QWidget*> inputs = Inputs();
    qsizetype at = inputs.indexOf(QApplication::focusWidget());
    if (at < 0) {
        inputs.first()->setFocus(Qt::TabFocusReason);
        return;
    }
    const int limit = Top(inputs[at]) + ScrollBox->viewport()->height();
    qsizetype last = at;
    while (last + 1 < inputs.size()) {
        QWidget* next = inputs[last + 1];
        if (Top(next) < Top(inputs[last]) || Top(next) > limit)
            break;
        ++last;
    }
    if (last == at) {
        if (at + 1 < inputs.size() && Top(inputs[at + 1]) >= Top(inputs[at]))
            inputs[at + 1]->setFocus(Qt::TabFocusReason);
        return;
    }
    inputs[last]->setFocus(Qt::TabFocusReason);
    ScrollBox->ensureWidgetVisible(inputs[last]);
}

void TFORMIKForm::PageUp()
{
    const QList<QWidget*> inputs = Inputs();
    qsizetype at = inputs.indexOf(QApplication::focusWidget());
    if (at < 0) {
        inputs.last()->setFocus(Qt::TabFocusReason);
        return;
    }
    const int limit = std::max(0, Top(inputs[at]) - ScrollBox->viewport()->height());
    qsizetype visited = at;
    qsizetype candidate = -1;
    while (visited - 1 >= 0) {
        QWidget* previous = inputs[visited - 1];
        if (Top(previous) > Top(inputs[visited]))
            break;
        if (Top(previous) <= limit && Top(previous) != 0)
            break;
        --visited;
        if (Top(inputs[visited]) > 0
            && (candidate < 0 || Top(inputs[visited]) < Top(inputs[candidate])))
            candidate = visited;
    }
    if (visited == at || candidate < 0) {
        if (at > 0 && Top(inputs[at - 1]) <= Top(inputs[at]) && Top(inputs[at - 1]) != 0)
            inputs[at - 1]->setFocus(Qt::TabFocusReason);
        return;
    }
    inputs[candidate]->setFocus(Qt::TabFocusReason);
    ScrollBox->ensureWidgetVisible(inputs[candidate]);
}

void TFORMIKForm::Print(TPrintJob& job)
{
    if (Tag == FormSourceWindow)
        SourcePrint(job);
    else
        PrintForm(job, logicalDpiX());
}

void TFORMIKForm::SourcePrint(TPrintJob& job)
{
    job.PrintTextLines(*Editor->document());
}

}  // namespace kvl
