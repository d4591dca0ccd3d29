// An input form below its window: reading, the values the user changes,
// their one check, and the writes in their named modes.

#include "forms/logic/FormDocument.h"

#include "forms/logic/FormFormat.h"
#include "forms/logic/FormModel.h"
#include "shell/logic/Lib1.h"

#include <utility>

namespace kvl {

TFormReadResult TFormDocument::Read(const QString& fileName, const TReadProgress& progress)
{
    FileName = fileName;
    Items.clear();
    Statements_.clear();
    TFormReadResult read = ReadFormFile(fileName, Slots, progress);
    Slots = read.Slots;
    if (read.Opened) {
        Lines = read.Lines;
        Stamp = read.Stamp;
    }
    ListFiles = read.ListFiles;
    BeforeCommand = read.BeforeCommand;
    AfterCommand = read.AfterCommand;
    const bool complete = read.Opened && read.Arrange && !read.Release;
    ReadFailed = !complete || read.InputError != 0;
    ChoiceChanged = false;
    if (complete) {
        Items.reserve(size_t(read.Items.size()));
        for (TFormItem& item : read.Items) {
            // A value shows in the form's unit system and format.
            if (item.Kind == fkValue)
                item.BoxText = item.CleanText = UntouchedValueText(item, UnitSystem);
            Items.push_back(std::move(item));
        }
        // The statements that several markup lines annotate.
        QHash<int, QList<int>> values;
        for (int i = 0; i < int(Items.size()); ++i) {
            if (Items[size_t(i)].Kind == fkValue)
                values[Items[size_t(i)].DeckLineNo].append(i);
        }
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it->size() > 1)
                Statements_.insert(it.key(), *it);
        }
    }
    read.Items.clear();
    return read;
}

// ------------------------------------------------------------------ values

QList<TFormItem*> TFormDocument::SetBoxText(TFormItem& item, const QString& text)
{
    kvl::SetBoxText(item, text, UnitSystem);
    QList<TFormItem*> followers;
    if (item.Kind != fkValue)
        return followers;
    const auto found = Statements_.constFind(item.DeckLineNo);
    if (found == Statements_.constEnd())
        return followers;
    for (int index : *found) {
        TFormItem& other = Items[size_t(index)];
        if (&other == &item)
            continue;
        FollowStatement(item, other, UnitSystem);
        followers.append(&other);
    }
    return followers;
}

void TFormDocument::SetChoice(TFormItem& item, int index)
{
    item.SelectedIndex = index;
    item.Changed = index != item.FoundIndex;
}

void TFormDocument::ChooseFile(TFormItem& item, const QString& chosen)
{
    if (!chosen.isEmpty()) {
        item.FileName = chosen;
        item.Changed = item.FileName != item.ReadFileName;
    }
    item.Chosen = true;
}

void TFormDocument::ConvertUnits(int from, int to)
{
    UnitSystem = to;
    if (from == to)
        return;
    for (TFormItem& item : Items) {
        // The item holds the value in the deck's units at full precision
        // and the box only shows it: converting and converting back shows
        // the value that was read, and a typed value is converted once from
        // the units it was typed in.
        if (item.Kind != fkValue)
            continue;
        if (item.Changed && !item.NumberValid)
            ErrorBeep();
        SwitchUnits(item, from, to);
    }
}

void TFormDocument::SetGroupVisible(TFormItem& group, bool show, bool shows)
{
    group.Visible = show;
    if (show && shows) {
        if (group.BeforeCommand.size() > 4)
            BeforeCommand = group.BeforeCommand;
        if (group.AfterCommand.size() > 4)
            AfterCommand = group.AfterCommand;
    } else if (!show) {
        if (group.BeforeCommand.size() > 4)
            BeforeCommand.clear();
        if (group.AfterCommand.size() > 4)
            AfterCommand.clear();
    }
}

TFormItem* TFormDocument::FirstRefused(QString* message)
{
    for (TFormItem& item : Items) {
        if (!item.Changed || (item.Kind != fkValue && item.Kind != fkText))
            continue;
        const QString why = BoxRefusal(item, item.BoxText);
        if (why.isEmpty())
            continue;
        if (message)
            *message = why;
        return &item;
    }
    return nullptr;
}

bool TFormDocument::Changed() const
{
    if (ChoiceChanged)
        return true;
    for (const TFormItem& item : Items) {
        if (item.Kind <= fkFile && (item.Changed || item.Chosen))
            return true;
    }
    return false;
}

void TFormDocument::ClearModify()
{
    for (TFormItem& item : Items)
        item.Chosen = false;
    ChoiceChanged = false;
}

// ------------------------------------------------------------------ writing

void TFormDocument::UpdateListValues()
{
    // A shown list (leader) whose selection changed takes the value of its
    // selected entry, and the lists on the same file that show nothing
    // (followers) the value on the leader's line. The followers are grouped
    // by list file once, so the whole costs one pass over the items.
    QHash<QString, QList<TFormItem*>> followers;
    for (TFormItem& item : Items) {
        if (item.Kind == fkList && item.DisplayColumn == 0)
            followers[UpperCaseStr(item.ListFile)].append(&item);
    }
    for (TFormItem& leader : Items) {
        if (leader.Kind != fkList || leader.DisplayColumn < 1 || !leader.Changed)
            continue;
        // An empty list has no selected entry: the value text stays.
        if (leader.SelectedIndex < 0 || leader.SelectedIndex >= leader.Entries.size())
            continue;
        const QStringList lines = ListFiles.value(leader.ListFilePath);
        QString value = leader.CurrentValue;
        int index = 0;
        LookupListLines(lines, leader.ValueColumn, leader.DisplayColumn,
                        leader.Entries.at(leader.SelectedIndex), 0, value, index);
        leader.CurrentValue = value.left(80);
        for (TFormItem* follower : followers.value(UpperCaseStr(leader.ListFile))) {
            QString result = follower->CurrentValue;
            LookupListLines(ListFiles.value(follower->ListFilePath), follower->ValueColumn,
                            leader.ValueColumn, leader.CurrentValue, 0, result, index);
            follower->CurrentValue = result.left(80);
            follower->Changed = true;
        }
    }
}

TWriteResult TFormDocument::Write(TFormWriteMode mode, const QString& target,
                                  const QStringList* text)
{
    const bool asItStands = mode == TFormWriteMode::SourceSave
                            || mode == TFormWriteMode::SourceSaveAs
                            || mode == TFormWriteMode::SourceTemp;
    const bool temporary = mode == TFormWriteMode::TempCopy || mode == TFormWriteMode::SourceTemp;
    TWriteRequest request;
    request.FormFile = FileName;
    request.Target = target;
    request.Source = text ? *text : Lines;
    request.AsItStands = asItStands;
    // The form's own file is written only while it holds what the form read
    // or last wrote; a file the user chose and the temporary file whatever
    // they hold.
    request.CheckDisk = mode == TFormWriteMode::Save || mode == TFormWriteMode::SourceSave;
    request.Stamp = Stamp;
    if (!asItStands) {
        UpdateListValues();
        request.Items.reserve(qsizetype(Items.size()));
        for (const TFormItem& item : Items)
            request.Items.append(WriterItemOf(item));
    }
    TWriteResult result = WriteFormFile(request);
    if (!result.Ok)
        return result;
    // Only a written form holds what it wrote: a failed write leaves the
    // values as they were, so closing the form still asks.
    if (!asItStands)
        Lines = result.Lines;
    for (TFormItem& item : Items)
        MarkWritten(item, UnitSystem);
    if (!temporary) {
        FileName = target;
        Stamp = result.Stamp;
    }
    ClearModify();
    return result;
}

}  // namespace kvl
