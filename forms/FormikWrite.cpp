// Writing an input form back, and the checks the shell runs before a save
// and before a run.

#include "forms/FormControls.h"
#include "forms/FormGroups.h"
#include "forms/Formik.h"
#include "forms/logic/FormFormat.h"
#include "forms/logic/FormWriter.h"
#include "platform/Dialogs.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextBlock>

namespace kvl {

namespace {

QString ListPath(const TFormEntry& entry)
{
    return entry.Item.ListFilePath.isEmpty() ? entry.Item.ListFile : entry.Item.ListFilePath;
}

// Brings the value texts of the list items up to date: each shown list
// (leader) takes the value of its selected entry, and the lists on the same
// file that show nothing (followers) the value on the leader's line.
void UpdateListValues(std::vector<std::unique_ptr<TFormEntry>>& items)
{
    for (const auto& leader : items) {
        TFileInput* combo = leader->ListCombo;
        if (leader->Item.Kind != fkList || leader->Item.DisplayColumn < 1 || !combo)
            continue;
        combo->FoundIndex = combo->currentIndex();
        // An empty list has no selected entry: the value text stays.
        if (combo->currentIndex() < 0)
            continue;
        QString value = combo->CurrentValue;
        int index = 0;
        LookupListFile(ListPath(*leader), leader->Item.ValueColumn, leader->Item.DisplayColumn,
                       combo->currentText(), 0, value, index);
        combo->CurrentValue = value.left(80);
        for (const auto& follower : items) {
            if (follower->Item.Kind != fkList || follower->Item.DisplayColumn != 0
                || UpperCaseStr(follower->Item.ListFile) != UpperCaseStr(leader->Item.ListFile))
                continue;
            QString result = follower->Item.CurrentValue;
            LookupListFile(ListPath(*follower), follower->Item.ValueColumn,
                           leader->Item.ValueColumn, combo->CurrentValue, 0, result, index);
            follower->Item.CurrentValue = result.left(80);
            if (follower->ListCombo)
                follower->ListCombo->CurrentValue = follower->Item.CurrentValue;
        }
    }
}

}  // namespace

void TFORMIKForm::SetFileName(const QString& fileName)
{
    FileName_ = fileName;
    setWindowTitle(fileName);
}

bool TFORMIKForm::WriteDeck(const QString& fileName, bool skipSourceSave)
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
        DeckWritten = false;
        return false;
    }

    QStringList sourceLines;
    if (fromSource && !EditorLines(sourceLines)) {
        DeckWritten = false;
        return false;
    }
    // The Source view's text is the whole file as the user left it: the
    // values of the form view went into it when it was shown. It is written
    // as it stands, and so is the text of a form that could not be read.
    const bool asItStands = fromSource && (SourceShown || ReadFailed);

    QList<TWriterItem> items;
    if (!asItStands) {
        items.reserve(int(Items.size()));
        UpdateListValues(Items);
        for (const auto& entry : Items)
            items.append(WriterItem(*entry));
    }

    // The Source text is saved encoded into an encoded form's file, so the
    // lines of such a file are always decoded.
    const bool decode = IsEncodedFormName(FileName_);
    QString message;
    if (!WriteFormFile(FileName_, fileName, decode, items, message,
                       fromSource ? &sourceLines : nullptr, asItStands)) {
        ShowKindMessage(message, mkError, true);
        DeckWritten = false;
        return false;
    }
    // Only a written form holds what it wrote: a failed write leaves the
    // boxes as they were, so closing the form still asks.
    for (int i = 0; i < int(items.size()); ++i) {
        TFormEntry& entry = *Items[size_t(i)];
        if (entry.Item.Kind == fkValue && entry.ValueBox) {
            entry.ValueBox->Value = items[i].Number;
            entry.ValueBox->setModified(false);
        }
    }
    FileName_ = fileName;
    DeckWritten = true;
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

TWriterItem TFORMIKForm::WriterItem(const TFormEntry& entry) const
{
    const TFormItem& item = entry.Item;
    TWriterItem w;
    w.Kind = item.Kind;
    w.DeckLineNo = item.DeckLineNo;
    w.InGroup = item.InGroup;
    switch (item.Kind) {
    case fkText:
        w.HasValueBox = entry.ValueBox != nullptr;
        if (entry.ValueBox)
            w.BoxText = entry.ValueBox->text();
        break;
    case fkValue:
        w.Number = entry.ValueBox ? HeldValue(*entry.ValueBox) : item.Value;
        break;
    case fkList:
        w.IsAssign = item.IsAssign;
        w.UnitNumber = item.UnitNumber;
        w.CurrentValue = entry.ListCombo ? entry.ListCombo->CurrentValue : item.CurrentValue;
        break;
    case fkFile:
        if (entry.FileBox) {
            w.FileName = entry.FileBox->FileName;
            w.UnitNumber = entry.FileBox->UnitNumber;
        } else {
            w.FileName = item.FileName;
            w.UnitNumber = item.UnitNumber;
        }
        break;
    case fkGroup:
        w.Visible = entry.GroupBox ? !entry.GroupBox->isHidden() : true;
        break;
    case fkRadioGroup:
        if (entry.GroupBox) {
            const QList<QAbstractButton*>& buttons = entry.GroupBox->Buttons;
            for (int i = 0; i < item.Buttons.size() && i < buttons.size(); ++i)
                w.Buttons.append({item.Buttons[i].Caption, buttons[i]->isChecked()});
        }
        break;
    default:
        break;
    }
    return w;
}

long double TFORMIKForm::HeldValue(const TInput& box)
{
    // A box the user did not type in holds its value at full precision in
    // the deck's units; its text is only that value rounded for showing.
    if (!box.isModified())
        return box.Value;
    long double number = 0;
    int code = 0;
    ParseRealDot(box.text(), number, code);
    if (code != 0) {
        // The focus check refuses such text before a save; should one get
        // here, the value last accepted is written.
        ErrorBeep();
        return box.Value;
    }
    // What was typed is converted once, from the units shown.
    if (OptionSettings.UnitSystem == 2)
        number = number / box.Factor - box.Offset;
    return number;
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

bool TFORMIKForm::Save()
{
    bool ok = true;
    if (Editor->document()->isModified()) {
        ok = SaveEditorLines(FileName_);
        if (ok) {
            DisposeContent();
            InputError = 0;
            ReadDeck(FileName_);
        }
    }
    if (ok)
        Editor->document()->setModified(false);
    ClearModify();
    return ok;
}

void TFORMIKForm::CheckactiveInput()
{
    InputError = 0;
    auto* box = qobject_cast<TInput*>(QApplication::focusWidget());
    if (box && box->Tag == ValueBoxTag && isAncestorOf(box))
        box->Exit();
}

bool TFORMIKForm::CheckAssigns()
{
    for (const auto& entry : Items) {
        if (entry->Item.Kind != fkFile)
            continue;
        QString name = entry->FileBox ? entry->FileBox->FileName : entry->Item.FileName;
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
        WriteDeck(FileName_);
        return DeckWritten;
    case No:
        return true;
    default:
        return false;
    }
}

}  // namespace kvl
