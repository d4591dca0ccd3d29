#pragma once

// An input form below its window: the items that the reader made of the
// file, the lines of the file as read or last written, the stamp of those
// bytes, the list files, the unit system that the values are shown in, and
// whether the reading succeeded. The window binds its controls to these
// items and keeps no values of its own: every change a user makes comes
// here, every check of a value is made here, and every write goes through
// Write in one of its modes.

#include "forms/logic/FormItem.h"
#include "forms/logic/FormReader.h"
#include "forms/logic/FormWriter.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace kvl {

// The ways a form is written.
enum class TFormWriteMode {
    // The values into the form's own file, which must still hold what the
    // form read or last wrote; the file is backed up first.
    Save,
    // The values into a file the user chose, whatever it holds now; the
    // form's own file chosen again is backed up first.
    SaveAs,
    // The values into the temporary file of the Source view: the form keeps
    // its file, and its values count as written.
    TempCopy,
    // The Source view's text as it stands into the form's own file (which
    // must still hold what the form read or last wrote), backed up first.
    SourceSave,
    // The Source view's text into a file the user chose.
    SourceSaveAs,
    // The Source view's text into the temporary file of the Source view.
    SourceTemp,
};

class TFormDocument {
public:
    // Reads the form's file: the items, the lines and their stamp, the list
    // files, the commands, and the slots as its setting lines leave them.
    // The result tells the window what to show and what to arrange; its
    // Items are moved into this document.
    TFormReadResult Read(const QString& fileName, const TReadProgress& progress = {});

    QString FileName;
    // Stable while the form is not read again: the controls point at them.
    std::vector<TFormItem> Items;
    QStringList Lines;                      // the file's lines as read or last written
    QByteArray Stamp;                       // ContentStamp of the file as read or written
    QHash<QString, QStringList> ListFiles;  // list-file lines by absolute path
    TFormSlots Slots = DefaultFormSlots();
    QString BeforeCommand;
    QString AfterCommand;
    int UnitSystem = 1;                     // the system the values are shown in
    // The last reading failed: the items hold only part of the file, and
    // its values are never written back.
    bool ReadFailed = false;
    // A check box or radio button was clicked, or the Source text was
    // refilled from the values.
    bool ChoiceChanged = false;

    // ---------------------------------------------------------- values

    // The user gave the box of a value or text item this text. The other
    // value items of the same statement take the same value; they are
    // returned, for their boxes to show it.
    QList<TFormItem*> SetBoxText(TFormItem& item, const QString& text);
    // The user chose entry index of a list item.
    void SetChoice(TFormItem& item, int index);
    // The file dialog of a file item was shown; chosen is the file picked
    // (empty when it was cancelled).
    void ChooseFile(TFormItem& item, const QString& chosen);
    // The values are shown in unit system to from now on.
    void ConvertUnits(int from, int to);
    // A group is shown or hidden; shows: it was hidden until now. Its
    // commands become the form's when it comes to show, and are dropped
    // whenever it is hidden.
    void SetGroupVisible(TFormItem& group, bool show, bool shows);

    // The one check of the values: the first changed value or text that
    // cannot be taken, or nullptr; message tells why.
    TFormItem* FirstRefused(QString* message = nullptr);
    // Anything that a save would write: a changed value, choice or file.
    bool Changed() const;
    // Everything counts as saved.
    void ClearModify();

    // ---------------------------------------------------------- writing

    // Writes the form to target in the given mode. The value modes rebuild
    // the lines of text (the lines as read when text is nullptr) with the
    // values; the Source modes write text as it stands. A target that is
    // the form's own file is backed up first. The form's file becomes the
    // target (not for the temporary file), and everything counts as saved.
    TWriteResult Write(TFormWriteMode mode, const QString& target,
                       const QStringList* text = nullptr);

private:
    // Brings the value texts of changed list items up to date from their
    // list files, followers included.
    void UpdateListValues();

    // The value items of each statement that more than one annotates, by
    // the statement's line.
    QHash<int, QList<int>> Statements_;
};

}  // namespace kvl
