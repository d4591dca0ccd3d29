/*
 * Shows a text file read-only in a listing child window. LoadFile reads the file into PendingText_
 * through ReadFile, then FillViewer moves that text into the edit. The find dialog's FindNext and
 * SearchAgain both run Find, which searches from the current selection with FindTextInEdit. The
 * editor font is reapplied on show and on every paint, and printing hands the edit's document to
 * the print job.
 */
#include "shell/Viewer.h"
#include "shell/logic/Printu.h"

#include "shell/EditorU.h"
#include "shell/FindDialogs.h"
#include "shell/SearchEdit.h"
#include "shell/logic/Lib1.h"
#include "shell/logic/SearchBuffer.h"
#include "platform/TextFile.h"

#include <QPalette>
#include <QPlainTextEdit>

#include <utility>

namespace kvl {

TViewForm::TViewForm(TChildHost& host, QWidget* parent) : TChildForm(ListingWindow, host, parent)
{
    Viewer = new QPlainTextEdit(this);
    Viewer->setObjectName(QStringLiteral("Viewer"));
    Viewer->setReadOnly(true);
    // Read-only but selectable by mouse and keyboard, so copying and the search's selection both
    // work; with no wrapping, lines stay as in the file.
    Viewer->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Viewer->setLineWrapMode(QPlainTextEdit::NoWrap);
    Viewer->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Viewer->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette palette = Viewer->palette();
    palette.setColor(QPalette::Base, Qt::white);
    Viewer->setPalette(palette);
    setWidget(Viewer);

    FindDialog = new TFindDialog(this);
    // Searches start in the downward direction; the whole-word choice is hidden.
    FindDialog->SetOptions(frDown);
    FindDialog->SetWholeWordHidden(true);
    connect(FindDialog, &TFindDialog::FindNext, this, &TViewForm::Find);

    ApplyEditorFont();
}

TViewForm::~TViewForm() = default;

bool TViewForm::LoadFile(const QString& fileName)
{
    if (!ReadFile(fileName))
        return false;
    FillViewer();
    return true;
}

bool TViewForm::ReadFile(const QString& fileName)
{
    // The name and title are set before reading, so a failed read leaves them changed while the
    // shown text stays.
    FileName_ = fileName;
    setWindowTitle(fileName);
    return ReadTextForWindow(fileName, PendingText_);
}

void TViewForm::FillViewer()
{
    // std::exchange empties PendingText_, so the text is not held twice once it is in the edit.
    LoadTextIntoEdit(Viewer, std::exchange(PendingText_, QString()));
}

QString TViewForm::FileName() const
{
    return FileName_;
}

void TViewForm::SetKind(int kind)
{
    Tag = kind;
}

void TViewForm::Find()
{
    // The text is cut to ShortStringCapacity and written back to the dialog, so the dialog shows
    // what was searched for.
    const QString text = FindDialog->FindText().left(ShortStringCapacity);
    if (FindTextInEdit(Viewer, text, FindDialog->Options()))
        Viewer->viewport()->update();
    else
        ErrorBeep();
    FindDialog->SetFindText(text);
}

void TViewForm::ApplyEditorFont()
{
    if (ApplyEditorFontTo(Viewer))
        update();
}

void TViewForm::paintEvent(QPaintEvent* event)
{
    ApplyEditorFont();
    TChildForm::paintEvent(event);
}

void TViewForm::showEvent(QShowEvent* event)
{
    ApplyEditorFont();
    TChildForm::showEvent(event);
}

void TViewForm::Print(TPrintJob& job)
{
    job.PrintTextLines(*Viewer->document());
}

void TViewForm::EditCopy()
{
    Viewer->copy();
}

QWidget* TViewForm::FindDialogWindow() const
{
    return FindDialog;
}

void TViewForm::SearchAgain(bool lastFind, bool lastReplace)
{
    // Both flags are ignored; a repeat always searches with the dialog's current text and options.
    Q_UNUSED(lastFind);
    Q_UNUSED(lastReplace);
    Find();
}

}  // namespace kvl
