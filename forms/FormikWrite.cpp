// Writing an input form back, and the checks the shell runs before a save
// and before a run.

#include "forms/FormControls.h"
#include "forms/FormGroups.h"
#include "forms/Formik.h"
#include "forms/logic/FormFormat.h"
#include "forms/logic/FormModel.h"
#include "forms/logic/FormWriter.h"
#include "platform/Dialogs.h"
#include "platform/FileRead.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTextBlock>

namespace kvl {


void TFORMIKForm::SetFileName(const QString& fileName)
{
    Document.FileName = fileName;
    setWindowTitle(fileName);
}

bool TFORMIKForm::CheckValues()
{
    QString message;
    TFormItem* refused = Document.FirstRefused(&message);
    if (!refused)
        return true;
    const TFormEntry* entry = EntryOfItem.value(refused);
    TInput* box = entry ? entry->ValueBox : nullptr;
    if (!box) {
        ShowKindMessage(message, mkErrorOk, true);
        return false;
    }
    // What the user was told on leaving the box is not told again.
    if (box->RefusalShown != box->text()) {
        ShowKindMessage(message, mkErrorOk, true);
        box->RefusalShown = box->text();
    }
    box->setFocus(Qt::OtherFocusReason);
    box->setSelection(0, 255);
    return false;
}

bool TFORMIKForm::WriteDeck(const QString& fileName, bool skipSourceSave)
{
    return WriteDeckTo(fileName, skipSourceSave, false);
}

bool TFORMIKForm::WriteDeckTo(const QString& fileName, bool skipSourceSave, bool saveAs)
{
    const bool editing = TabControl->count() > 0;
    const bool fromSource = editing && !skipSourceSave;
    // A form that was not read to its end holds only part of its file: its
    // values are never written over the file. A form opened for editing
    // still saves its Source text, which is where such a file is mended.
    if (ReadFailed && !skipSourceSave && !SourceShown) {
        ShowKindMessage(Document.FileName
                            + (fromSource ? QStringLiteral(" could not be read as a form: only "
                                                           "its Source text is saved.")
                                          : QStringLiteral(" could not be read as a form: it "
                                                           "is not saved.")),
                        mkError, true);
    }
    if (ReadFailed && !fromSource)
        return false;
    // The Source view's text is the whole file as the user left it: the
    // values of the form view went into it when it was shown. It is written
    // as it stands, and so is the text of a form that could not be read.
    const bool asItStands = fromSource && (SourceShown || ReadFailed);
    // A text as it was read or last written is not written again: the file
    // keeps its bytes (an encoded file that is no form among them).
    if (asItStands && !Editor->document()->isModified() && fileName == Document.FileName)
        return true;
    // A value that the check refuses is never written, on any road.
    if (!asItStands && !CheckValues())
        return false;

    QStringList text;
    if (fromSource && !EditorLines(text))
        return false;
    TFormWriteMode mode = skipSourceSave ? TFormWriteMode::TempCopy
                          : saveAs      ? TFormWriteMode::SaveAs
                                        : TFormWriteMode::Save;
    if (asItStands)
        mode = saveAs ? TFormWriteMode::SourceSaveAs : TFormWriteMode::SourceSave;
    const TWriteResult result = Document.Write(mode, fileName, fromSource ? &text : nullptr);
    if (!result.Ok) {
        ShowKindMessage(result.Message, mkError, true);
        return false;
    }
    if (!skipSourceSave)
        setWindowTitle(Document.FileName);
    ClearModify();
    if (fromSource) {
        if (asItStands) {
            // The form view still shows the text it was read from: it is
            // read again from the Source text when it is shown next.
            Editor->document()->setModified(false);
            FormStale = true;
        } else {
            // The Source text shows what was written.
            LoadEditor(fileName);
        }
    }
    return true;
}

bool TFORMIKForm::EditorLines(QStringList& lines)
{
    const QTextDocument* document = Editor->document();
    lines.clear();
    if (document->isEmpty())
        return true;
    int lineNo = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        ++lineNo;
        QByteArray bytes;
        if (!toLatin1Checked(block.text(), bytes)) {
            ShowKindMessage(QStringLiteral("Line ") + QString::number(lineNo) +
                                QStringLiteral(" holds a character that a text file cannot hold."),
                            mkError, true);
            return false;
        }
        lines.append(block.text());
    }
    return true;
}

bool TFORMIKForm::SaveSourceText(TFormWriteMode mode, const QString& fileName)
{
    QStringList text;
    if (!EditorLines(text))
        return false;
    // The document's writer: an encoded form stays encoded, the form's own
    // file is backed up first and written only while it holds what the
    // form read or last wrote.
    const TWriteResult result = Document.Write(mode, fileName, &text);
    if (!result.Ok) {
        ShowKindMessage(result.Message, mkError, true);
        return false;
    }
    return true;
}

bool TFORMIKForm::Save()
{
    if (Editor->document()->isModified()
        && !SaveSourceText(TFormWriteMode::SourceSave, Document.FileName)) {
        ClearModify();
        return false;
    }
    ReadSourceAgain();
    return true;
}

void TFORMIKForm::ReadSourceAgain()
{
    if (Editor->document()->isModified()) {
        DisposeContent();
        ReadDeck(Document.FileName);
    }
    Editor->document()->setModified(false);
    ClearModify();
}

bool TFORMIKForm::CheckAssigns()
{
    for (const auto& entry : Items) {
        if (entry->Item.Kind != fkFile)
            continue;
        QString name = entry->Item.FileName;
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        const qsizetype slash =
            std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > slash && UpperCaseStr(name.mid(dot)) == QLatin1String(".LST"))
            continue;
        if (name.isEmpty()) {
            ShowKindMessage(QStringLiteral("The name of the file for ") + entry->Item.Label +
                                QStringLiteral(" is blank.  Calculations can not proceed."),
                            mkError, true);
            return false;
        }
        if (!pathExists(name)) {
            MessageRequest request;
            request.caption = QApplication::applicationDisplayName();
            request.text = QStringLiteral("File ") + name + QStringLiteral(" for ") +
                           entry->Item.Label + QStringLiteral(" was not found. Continue anyway?");
            request.type = MessageType::Warning;
            request.buttons = Yes | No;
            request.defaultButton = Yes;
            return dialogs().message(request) == Yes;
        }
    }
    return true;
}

bool TFORMIKForm::FormCloseQuery()
{
    if (!DCKChanged())
        return true;
    MessageRequest request;
    request.caption = QApplication::applicationDisplayName();
    request.text = Document.FileName + QStringLiteral(" has been changed.  Save it?");
    request.type = MessageType::Warning;
    request.buttons = Yes | No | Cancel;
    request.defaultButton = Yes;
    switch (dialogs().message(request)) {
    case Yes:
        return WriteDeck(Document.FileName);
    case No:
        return true;
    default:
        return false;
    }
}

}  // namespace kvl
