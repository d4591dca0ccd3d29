#pragma once

// A host for the child windows and dialogs that a test makes on their own,
// without the main window: it keeps the children added to it, records what
// the windows told it, asks the dialog seam for names as the main window
// does, and starts nothing.

#include "shell/ChildForm.h"
#include "shell/ChildHost.h"

#include <QPointer>
#include <QStringList>

namespace kvltest {

class FakeHost final : public kvl::TChildHost {
public:
    // What the windows asked of it, in order.
    QStringList Opened;         // ReadaFile
    QStringList Commands;       // RunProgramOK
    QStringList InputFiles;     // SetCurrentInputFile
    QStringList InputItems;     // ShowInputItem
    QStringList TableItems;     // ShowTableItem
    QList<kvl::TChildForm*> SavedAs;

    QList<kvl::TChildForm*> Children() const override
    {
        QList<kvl::TChildForm*> list;
        for (const auto& child : Kids) {
            if (child)
                list.append(child);
        }
        return list;
    }
    kvl::TChildForm* ActiveChild() const override { return Active; }
    void AddChild(kvl::TChildForm* child) override
    {
        Kids.append(child);
        Active = child;
        child->show();
    }
    void ActivateChild(kvl::TChildForm* child) override { Active = child; }
    bool ReadaFile(const QString& fileName, bool, bool) override
    {
        Opened.append(fileName);
        return false;
    }
    bool RunProgramOK(const QString& commandLine, QString*) override
    {
        Commands.append(commandLine);
        return false;
    }
    kvl::FileDialogResult AskSaveName(kvl::FileDialogRequest request) override
    {
        return kvl::dialogs().saveFile(request);
    }
    void SaveChildAs(kvl::TChildForm& child) override { SavedAs.append(&child); }
    void SetCurrentInputFile(const QString& name) override { InputFiles.append(name); }
    void ShowInputItem(const QString& name) override { InputItems.append(name); }
    void ShowTableItem(const QString& tableFile) override { TableItems.append(tableFile); }
    QIcon LinkGlyph(int) const override { return {}; }
    kvl::TCompiling* StatusWindow() const override { return nullptr; }

private:
    QList<QPointer<kvl::TChildForm>> Kids;
    QPointer<kvl::TChildForm> Active;
};

}  // namespace kvltest
