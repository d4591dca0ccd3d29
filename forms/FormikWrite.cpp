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

namespace {

// Brings the value texts of the changed list items up to date: a shown list
// (leader) whose selection changed takes the value of its selected entry,
// and the lists on the same file that show nothing (followers) the value on
// the leader's line. The followers are grouped by list file once, so the
// whole costs one pass over the items.
void UpdateListValues(std::vector<std::unique_ptr<TFormEntry>>& items,
                      const QHash<QString, QStringList>& listFiles)
{
    QHash<QString, QList<TFormItem*>> followers;
    for (const auto& entry : items) {
        if (entry->Item.Kind == fkList && entry->Item.DisplayColumn == 0)
            followers[UpperCaseStr(entry->Item.ListFile)].append(&entry->Item);
    }
    for (const auto& entry : items) {
        TFormItem& leader = entry->Item;
        if (leader.Kind != fkList || leader.DisplayColumn < 1 || !leader.Changed)
            continue;
        // An empty list has no selected entry: the value text stays.
        if (leader.SelectedIndex < 0 || leader.SelectedIndex >= leader.Entries.size())
            continue;
        const QStringList lines = listFiles.value(leader.ListFilePath);
        QString value = leader.CurrentValue;
        int index = 0;
        LookupListLines(lines, leader.ValueColumn, leader.DisplayColumn,
                        leader.Entries.at(leader.SelectedIndex), 0, value, index);
        leader.CurrentValue = value.left(80);
        for (TFormItem* follower : followers.value(UpperCaseStr(leader.ListFile))) {
            QString result = follower->CurrentValue;
            LookupListLines(listFiles.value(follower->ListFilePath), follower->ValueColumn,
                            leader.ValueColumn, leader.CurrentValue, 0, result, index);
            follower->CurrentValue = result.left(80);
            follower->Changed = true;
        }
    }
}

}  // namespace

void TFORMIKForm::SetFileName(const QString& fileName)
{
    FileName_ = fileName;
    setWindowTitle(fileName);
}

bool TFORMIKForm::CheckValues()
{
    for (const auto& entry : Items) {
        if (entry->ValueBox && entry->ValueBox->text() != entry->Item.BoxText)
            SetBoxText(entry->Item, entry->ValueBox->text(), OptionSettings.UnitSystem);
    }
    for (const auto& entry : Items) {
        if (!entry->ValueBox || !entry->Item.Changed)
            continue;
        const QString message = BoxRefusal(entry->Item, entry->Item.BoxText);
        if (message.isEmpty())
            continue;
        TInput* box = entry->ValueBox;
        // What the user was told on leaving the box is not told again.
        if (box->RefusalShown != box->text()) {
            ShowKindMessage(message, mkErrorOk, true);
            box->RefusalShown = box->text();
        }
        ScrollBox->ensureWidgetVisible(box);
        box->setFocus(Qt::OtherFocusReason);
        box->setSelection(0, 255);
        return false;
    }
    return true;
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
        ShowKindMessage(FileName_
                            + (fromSource ? QStringLiteral(" could not be read as a form: only "
                                                           "its Source text is saved.")
                                          : QStringLiteral(" could not be read as a form: it "
                                                           "is not saved.")),
                        mkError, true);
    }
    if (ReadFailed && !fromSource) {
        return false;
    }
    // The Source view's text is the whole file as the user left it: the
    // values of the form view went into it when it was shown. It is written
    // as it stands, and so is the text of a form that could not be read.
    const bool asItStands = fromSource && (SourceShown || ReadFailed);
    // A text as it was read or last written is not written again: the file
    // keeps its bytes (an encoded file that is no form among them).
    if (asItStands && !Editor->document()->isModified() && fileName == FileName_)
        return true;
    // A value that its check refuses is never written, on any road.
    if (!asItStands && !CheckValues()) {
        return false;
    }

    TWriteRequest request;
    request.FormFile = FileName_;
    request.Target = fileName;
    if (fromSource) {
        if (!EditorLines(request.Source)) {
            return false;
        }
    } else {
        request.Source = Lines;
    }
    request.AsItStands = asItStands;
    if (!asItStands) {
        request.Items.reserve(int(Items.size()));
        UpdateListValues(Items, ListFiles);
        for (const auto& entry : Items)
            request.Items.append(WriterItemOf(entry->Item));
    }
    // The temporary file of the Source view is written over whatever it
    // holds; the form's own file only while it is what the form read or
    // last wrote, unless Save As chose it.
    request.CheckDisk = !skipSourceSave && !saveAs;
    request.Stamp = Stamp;
    const TWriteResult result = WriteFormFile(request);
    if (!result.Ok) {
        ShowKindMessage(result.Message, mkError, true);
        return false;
    }
    // Only a written form holds what it wrote: a failed write leaves the
    // values as they were, so closing the form still asks.
    if (!asItStands)
        Lines = result.Lines;
    for (const auto& entry : Items)
        MarkWritten(entry->Item, OptionSettings.UnitSystem);
    if (!skipSourceSave) {
        FileName_ = fileName;
        Stamp = result.Stamp;
    }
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

bool TFORMIKForm::SaveEditorLines(const QString& fileName)
{
    QStringList text;
    if (!EditorLines(text))
        return false;
    // An encoded form stays encoded: its file is never left in plain text.
    const bool encode = IsEncodedFormName(fileName);
    QList<QByteArray> lines;
    lines.reserve(text.size());
    for (const QString& line : text)
        lines.append((encode ? EncodeLine(line, true) : line).toLatin1());
    return writeTextLines(fileName, lines);
}

bool TFORMIKForm::DiskUnchanged()
{
    QByteArray bytes;
    if (isFile(FileName_) && readWholeFile(FileName_, bytes) && ContentStamp(bytes) == Stamp)
        return true;
    ShowKindMessage(FileName_ + QStringLiteral(" was changed by another program since it was "
                                               "opened. Use Save As to keep your entries."),
                    mkError, true);
    return false;
}

bool TFORMIKForm::Save()
{
    bool ok = true;
    if (Editor->document()->isModified()) {
        ok = DiskUnchanged() && SaveEditorLines(FileName_);
        if (ok) {
            DisposeContent();
            ReadDeck(FileName_);
        }
    }
    if (ok)
        Editor->document()->setModified(false);
    ClearModify();
    return ok;
}

bool TFORMIKForm::CheckactiveInput()
{
    auto* box = qobject_cast<TInput*>(QApplication::focusWidget());
    if (box && box->Tag == ValueBoxTag && isAncestorOf(box))
        return box->Exit();
    return true;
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
    request.text = FileName_ + QStringLiteral(" has been changed.  Save it?");
    request.type = MessageType::Warning;
    request.buttons = Yes | No | Cancel;
    request.defaultButton = Yes;
    switch (dialogs().message(request)) {
    case Yes:
        return WriteDeck(FileName_);
    case No:
        return true;
    default:
        return false;
    }
}

}  // namespace kvl
