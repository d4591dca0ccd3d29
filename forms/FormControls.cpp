#include "forms/FormControls.h"

#include "forms/Formik.h"
#include "forms/logic/FormModel.h"
#include "shell/ChildHost.h"
#include "shell/logic/Globals.h"

#include "platform/Dialogs.h"
#include "platform/PathResolver.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QMouseEvent>

namespace kvl {

TFORMIKForm* OwningForm(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* form = qobject_cast<TFORMIKForm*>(w))
            return form;
    }
    return nullptr;
}

const TFormItem* ItemOfControl(const QWidget* control)
{
    if (auto* box = qobject_cast<const TInput*>(control))
        return box->Item;
    if (auto* file = qobject_cast<const TOpenFile*>(control))
        return file->Item;
    if (auto* list = qobject_cast<const TFileInput*>(control))
        return list->Item;
    return nullptr;
}

namespace {

// The extension of a file name with its dot: from the last "." after the
// last directory separator; empty without one.
QString ExtensionOf(const QString& fileName)
{
    const qsizetype slash =
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? fileName.mid(dot) : QString();
}

// While one value box reports its error and takes the focus back, the box
// that lost the focus to it must not run its own check.
bool CheckingValue = false;

// A form's window coming to the front: a box without the focus drops its
// selection, as every line edit does, but at once. A line edit left to do
// it by itself posts a call for later, one for each of a form's thousands
// of boxes, and every box deleted while its call waits searches the
// application's whole queue for it.
void DeselectOnActivation(QLineEdit* box)
{
    if (!box->hasFocus() && box->hasSelectedText())
        box->deselect();
}

}  // namespace

void StartApplicationLink(TChildHost& host, int linkNumber, const QString& argument)
{
    QString command = argument;
    if (linkNumber >= 1 && linkNumber <= 4) {
        QString& setting = DirectorySettings.LinkApps[size_t(linkNumber - 1)];
        if (!setting.isEmpty() && !pathExists(setting)) {
            const Button answer = ShowKindMessage(
                QStringLiteral("Application link ") + setting + QStringLiteral(" was not found.  ")
                    + QStringLiteral("Do you want to browse to locate this file?"),
                mkWarningYesNo, true);
            if (answer != Yes)
                return;
            FileDialogRequest request;
            request.fileName = setting;
            request.filter = QStringLiteral("Applications (.EXE)|*.EXE|All files (*.*)|*.*");
            const FileDialogResult chosen = dialogs().openFile(request);
            if (!chosen)
                return;
            setting = chosen.fileName;
        }
        // The program's path is one argument even when it holds blanks; the
        // command is split into arguments, never given to a shell.
        QString program = setting;
        if (program.contains(QLatin1Char(' ')) && !program.startsWith(QLatin1Char('"')))
            program = QLatin1Char('"') + program + QLatin1Char('"');
        command = program + QLatin1Char(' ') + argument;
        while (command.startsWith(QLatin1Char(' ')))
            command.remove(0, 1);
    }
    host.RunProgramOK(command);
}

// ---------------------------------------------------------------- TDescriptor

TDescriptor::TDescriptor(QWidget* parent, const QFont& font, const QColor& color)
    : QLabel(parent)
{
    if (this->font() != font)
        setFont(font);
    if (palette().color(QPalette::WindowText) != color) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, color);
        setPalette(palette);
    }
    setTextFormat(Qt::PlainText);
}

void TDescriptor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        WMRButtonDown();
    event->accept();
}

void TDescriptor::WMRButtonDown()
{
    if (TFORMIKForm* form = OwningForm(this))
        form->ShowItemLine(Item);
}

// ---------------------------------------------------------------- TInput

TInput::TInput(QWidget* parent) : QLineEdit(parent)
{
    setFrame(true);
}

bool TInput::event(QEvent* event)
{
    if (event->type() != QEvent::WindowActivate)
        return QLineEdit::event(event);
    DeselectOnActivation(this);
    return QWidget::event(event);
}

void TInput::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Leaving the window or opening a menu is not leaving the box.
    if (event->reason() == Qt::ActiveWindowFocusReason
        || event->reason() == Qt::PopupFocusReason)
        return;
    // A box left shows the start of its text, as it did when it was read.
    setCursorPosition(0);
    Exit();
}

bool TInput::Exit()
{
    if (CheckingValue)
        return true;
    QString message;
    if (Item) {
        // The model takes the box's text, however it got there.
        if (text() != Item->BoxText) {
            if (TFORMIKForm* form = OwningForm(this))
                form->BoxTextChanged(*Item, text());
            else
                SetBoxText(*Item, text(), OptionSettings.UnitSystem);
        }
        if (Item->Changed)
            message = BoxRefusal(*Item, text());
    }
    if (message.isEmpty())
        return true;
    CheckingValue = true;
    ShowKindMessage(message, mkErrorOk, true);
    RefusalShown = text();
    setSelection(0, 255);
    setFocus(Qt::OtherFocusReason);
    CheckingValue = false;
    return false;
}

// ---------------------------------------------------------------- TOpenFile

TOpenFile::TOpenFile(QWidget* parent) : QLineEdit(parent)
{
    // The name is chosen in the file dialog: a name typed here would not
    // be the file the dialog found.
    setReadOnly(true);
}

bool TOpenFile::event(QEvent* event)
{
    if (event->type() != QEvent::WindowActivate)
        return QLineEdit::event(event);
    DeselectOnActivation(this);
    return QWidget::event(event);
}

void TOpenFile::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    ShowOpenFileDlg();
}

void TOpenFile::ShowOpenFileDlg()
{
    const QString remembered = QDir::currentPath();
    FileDialogRequest request;
    const QString shown = Item ? Item->FileName : text();
    request.filter = QStringLiteral("Data Files|*") + ExtensionOf(shown)
                     + QStringLiteral("|All Files|*.*");
    const FileDialogResult chosen = dialogs().openFile(request);
    if (chosen) {
        setText(chosen.fileName);
        setCursorPosition(0);
    }
    // Shown counts, even when cancelled: the form has something to save.
    TFORMIKForm* form = OwningForm(this);
    if (form && Item)
        form->Document.ChooseFile(*Item, chosen ? chosen.fileName : QString());
    QDir::setCurrent(remembered);
}

// ---------------------------------------------------------------- TFileInput

TFileInput::TFileInput(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
}

// ---------------------------------------------------------------- TAppButton

TAppButton::TAppButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    // Link buttons do not take the form's fonts, nor the focus: the keys
    // that move between the inputs of a form pass them by.
    setFont(QApplication::font());
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, &TAppButton::AppButtonClicked);
}

void TAppButton::AppButtonClicked()
{
    const TFORMIKForm* form = OwningForm(this);
    if (Link && form)
        StartApplicationLink(form->Host(), Link->LinkNumber, Link->Argument);
}

// ---------------------------------------------------------------- TmyImage

TmyImage::TmyImage(QWidget* parent) : QLabel(parent) {}

void TmyImage::mousePressEvent(QMouseEvent* event)
{
    // Only link pictures have a click handler.
    if (Tag != 0 && event->button() == Qt::LeftButton)
        StartBrowser();
    event->accept();
}

void TmyImage::StartBrowser()
{
    const TFORMIKForm* form = OwningForm(this);
    if (Item && form)
        StartApplicationLink(form->Host(), Tag, Item->Argument);
}

}  // namespace kvl
