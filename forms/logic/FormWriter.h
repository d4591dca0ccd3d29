#pragma once

// The writer of input-form files: copies the form's file line by line and
// rebuilds the lines that carry an item's value from what the form shows.
// Hidden groups get the hidden mark in front of their lines, the chosen
// radio button the "//checked" mark. No widget lives here: the window
// collects the values of its controls into TWriterItem records.

#include "forms/logic/FormItem.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kvl {

inline constexpr const char* HiddenMark = "*|#";
inline constexpr const char* CheckedMark = "//checked";

struct TWriterButton {
    QString Caption;
    bool Chosen = false;
};

// What the writer takes from one item, in the order of the form's items.
struct TWriterItem {
    uint8_t Kind = fkText;        // TFormItemKind
    int DeckLineNo = 0;           // 1-based line of the file that the item owns
    bool InGroup = false;
    // text item
    bool HasValueBox = false;
    QString BoxText;
    // the user changed the value: its line is rebuilt; otherwise it is
    // written as it was read
    bool Changed = false;
    // value item: the number in primary units
    long double Number = 0;
    // list item
    bool IsAssign = false;
    QString CurrentValue;
    int UnitNumber = 0;           // list (ASSIGN form) and file items
    // file item
    QString FileName;
    // group, check-box group, radio group: whether its box is shown
    bool Visible = true;
    // radio group
    QList<TWriterButton> Buttons;
};

// The file name of an ASSIGN statement as written: in double quotes when it
// holds a blank, so that the reader takes it for one name again.
QString AssignFileText(const QString& fileName);

// What the writer takes from an item of the form's model.
TWriterItem WriterItemOf(const TFormItem& item);

// An ASSIGN line with its file name replaced; the unit and whatever follows
// stay as written.
QString ReplaceAssignFile(const QString& line, const QString& fileName);

// The line that replaces an item's line (kinds 0 to 3); lineAsRead is the
// line of the file without a hidden mark. An item that did not change keeps
// its line; a changed one replaces only its value, so the text before the
// "=" and a comment after the value stay as they stand.
QString RebuiltLine(const TWriterItem& item, const QString& lineAsRead);

// Runs the line step over the lines of the source (plain text, hidden marks
// as stored) and gives the lines of the target.
QStringList WriteFormLines(const QStringList& source, const QList<TWriterItem>& items);

// The backup of a form file: its directory, its name up to the first ".",
// and ".BAK" (C:/WORK/HOUSE.V2.KVD backs up to C:/WORK/HOUSE.BAK).
QString BackupFileName(const QString& formFile);

// What the file a form read or wrote held, to see later whether another
// program changed it.
QByteArray ContentStamp(const QByteArray& bytes);

struct TWriteRequest {
    QString FormFile;          // the form's file
    QString Target;            // the file to write
    QStringList Source;        // the plain lines to write from: the form's lines as
                               // read, or the text of its Source view
    QList<TWriterItem> Items;
    bool AsItStands = false;   // write the source lines unchanged
    // A target that is the form's own file must still hold the bytes whose
    // stamp this is (a plain save); Save As writes whatever the disk holds.
    bool CheckDisk = false;
    QByteArray Stamp;
};

struct TWriteResult {
    bool Ok = false;
    QString Message;           // after a failure: the text to show
    bool ChangedOnDisk = false;
    QByteArray Stamp;          // of the bytes written
    QStringList Lines;         // the plain lines written
};

// Writes the form to the target. A target that is the form's own file
// (compared without regard to case) is backed up first: the backup is the
// file as it stands, replaced whole or not at all. The target is written
// encoded when its extension is .KVX, always through a temporary file that
// replaces it at the end. A failure names the file and the reason.
TWriteResult WriteFormFile(const TWriteRequest& request);

}  // namespace kvl
