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
    bool sourceSaved = false;
    if (editing && !skipSourceSave) {
        // A Source text that cannot be written would leave the form's file
        // behind the form: nothing is written then.
        if (!SaveEditorLines(FileName_)) {
            DeckWritten = false;
            return false;
        }
        sourceSaved = true;
        ClearModify();
    }

    QList<TWriterItem> items;
    items.reserve(int(Items.size()));
    UpdateListValues(Items);
    for (const auto& entry : Items) {
        const TFormItem& item = entry->Item;
        TWriterItem w;
        w.Kind = item.Kind;
        w.DeckLineNo = item.DeckLineNo;
        w.InGroup = item.InGroup;
        switch (item.Kind) {
        case fkText:
            w.HasValueBox = entry->ValueBox != nullptr;
            if (entry->ValueBox)
                w.BoxText = entry->ValueBox->text();
            break;
        case fkValue:
            if (TInput* box = entry->ValueBox) {
                long double number = 0;
                int code = 0;
                ParseRealDot(box->text(), number, code);
                if (code != 0) {
                    // The focus check refuses such text before a save; should
                    // one get here, the value last accepted is written.
                    ErrorBeep();
                    number = box->Value;
                } else if (OptionSettings.UnitSystem == 2) {
                    number = number / box->Factor - box->Offset;
                }
                w.Number = number;
            } else {
                w.Number = item.Value;
            }
            break;
        case fkList:
            w.IsAssign = item.IsAssign;
            w.UnitNumber = item.UnitNumber;
            w.CurrentValue = entry->ListCombo ? entry->ListCombo->CurrentValue : item.CurrentValue;
            break;
        case fkFile:
            if (entry->FileBox) {
                w.FileName = entry->FileBox->FileName;
                w.UnitNumber = entry->FileBox->UnitNumber;
            } else {
                w.FileName = item.FileName;
                w.UnitNumber = item.UnitNumber;
            }
            break;
        case fkGroup:
            w.Visible = entry->GroupBox ? !entry->GroupBox->isHidden() : true;
            break;
        case fkRadioGroup:
            if (entry->GroupBox) {
                const QList<QAbstractButton*>& buttons = entry->GroupBox->Buttons;
                for (int i = 0; i < item.Buttons.size() && i < buttons.size(); ++i)
                    w.Buttons.append({item.Buttons[i].Caption, buttons[i]->isChecked()});
            }
            break;
        default:
            break;
        }
        items.append(w);
    }

    // The Source text is saved encoded into an encoded form's file, so the
    // lines of such a file are always decoded.
    const bool decode = IsEncodedFormName(FileName_);
    QString message;
    if (!WriteFormFile(FileName_, fileName, decode, items, message)) {
        ShowKindMessage(message, mkError, true);
        DeckWritten = false;
        return false;
    }
    // The boxes keep their marks until the form is written: a failed write
    // leaves the form changed, so closing it still asks.
    for (int i = 0; i < int(Items.size()); ++i) {
        if (Items[size_t(i)]->Item.Kind == fkValue && Items[size_t(i)]->ValueBox)
            Items[size_t(i)]->ValueBox->Value = items[i].Number;
    }
    FileName_ = fileName;
    DeckWritten = true;
    ClearModify();
    // The Source text shows what was written.
    if (sourceSaved)
        LoadEditor(fileName);
    return true;
}

bool TFORMIKForm::SaveEditorLines(const QString& fileName)
{
    QList<QByteArray> lines;
    const QTextDocument* document = Editor->document();
    // An encoded form stays encoded: its file is never left in plain text.
    const bool encode = IsEncodedFormName(fileName);
    int lineNo = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        ++lineNo;
        QByteArray bytes;
        if (!toLatin1Checked(encode ? EncodeLine(block.text(), true) : block.text(), bytes)) {
            ShowKindMessage(QStringLiteral("Line ") + QString::number(lineNo) +
                                QStringLiteral(" holds a character that a text file cannot hold."),
                            mkError, true);
            return false;
        }
        lines.append(bytes);
    }
    if (document->isEmpty())
        lines.clear();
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
