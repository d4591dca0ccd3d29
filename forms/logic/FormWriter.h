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
    // value item: the number in primary units
    long double Number = 0;
    // list item
    bool IsAssign = false;
    QString CurrentValue;
    int UnitNumber = 0;           // list (ASSIGN form) and file items
    // file item
    QString FileName;
    // group: whether its box is shown
    bool Visible = true;
    // radio group
    QList<TWriterButton> Buttons;
};

// The file name of an ASSIGN statement as written: in double quotes when it
// holds a blank, so that the reader takes it for one name again.
QString AssignFileText(const QString& fileName);

// The line that replaces an item's line (kinds 0 to 3); lineAsRead is the
// line of the file without a hidden mark. The text before the "=" of a
// statement is kept as it stands.
QString RebuiltLine(const TWriterItem& item, const QString& lineAsRead);

// Runs the line step over the lines of the source (plain text, hidden marks
// as stored) and gives the lines of the target.
QStringList WriteFormLines(const QStringList& source, const QList<TWriterItem>& items);

// The backup of a form file: its directory, its name up to the first ".",
// and ".BAK" (C:/WORK/HOUSE.V2.KVD backs up to C:/WORK/HOUSE.BAK).
QString BackupFileName(const QString& formFile);

// Writes the form to target with the lines of formFile. A target that is the
// form's own file (compared without regard to case) is backed up first and
// the lines are read from the backup. decodeSource: the form's lines are
// encoded. The target is written encoded when its extension is .KVX, always
// through a temporary file that replaces it at the end. sourceLines, when
// given, are the plain lines to write in place of formFile's (the text of
// the Source view); the backup is still the file as it stands. False after
// a failure; message then holds the text to show. asItStands writes the
// source lines unchanged, hidden marks and radio marks included.
bool WriteFormFile(const QString& formFile, const QString& target, bool decodeSource,
                   const QList<TWriterItem>& items, QString& message,
                   const QStringList* sourceLines = nullptr, bool asItStands = false);

}  // namespace kvl
