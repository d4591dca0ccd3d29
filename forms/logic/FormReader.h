#pragma once

// The reader of input-form files: turns a file into the item list with its
// group structure and the messages of its input errors. It shows nothing,
// measures nothing and makes no control: showing the messages and placing
// the items is the window's work, on the records this returns.

#include "forms/logic/FormItem.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace kvl {

// Called with the number of every line read (for the run-status window).
using TReadProgress = std::function<void(int lineNo)>;

// A message of the reading, for an error box; Beep: with a beep first.
struct TFormReadMessage {
    QString Text;
    bool Beep = true;
};

struct TFormReadResult {
    QList<TFormItem> Items;       // file order
    QStringList Lines;            // every line of the file, whole and decoded, hidden
                                  // marks as stored: the lines the writer writes from
    QByteArray Stamp;             // ContentStamp of the file's bytes
    // The lines of every list file read, by the absolute path in the items'
    // ListFilePath.
    QHash<QString, QStringList> ListFiles;
    TFormSlots Slots;             // as the setting lines left them: a second reading starts here
    QString BeforeCommand;        // last "*|<BEFORE>" / "*|<AFTER>" lines
    QString AfterCommand;
    bool HasBackground = false;   // "*|<BACKGROUND>" with a known colour
    uint32_t BackgroundColor = 0;
    bool Encoded = false;         // the lines were decoded (.KVX)
    int LineCount = 0;            // lines read
    int InputError = 0;           // 0, or 100 after an input error
    // What the reading has to tell, in the order it was found.
    QList<TFormReadMessage> Messages;

    bool Opened = false;          // false: the message is "Cannot open file ..."
    // An error that ends the reading at once (file not opened, bad setting
    // line, unknown COLOR, group nesting and close errors): no arranging and
    // no release.
    bool EndedAtOnce = false;
    // The loop ended on an input error: the window is released when it shows
    // no Source view.
    bool Release = false;
    // The message "This file is missing a group close command." is the last.
    bool MissingGroupClose = false;
    // The reading is complete: the window arranges the form. The group names
    // have been checked; the button of the first undefined name, if any, is
    // where the starting states stop (its own defined names still act).
    bool Arrange = false;
    int StopItem = -1;            // item index of that button's group, or -1
    int StopButton = -1;          // button index within it
};

// Reads an input-form file. The file is encoded when its extension is .KVX.
// formSlots: the form's slots and tabs before this reading (DefaultFormSlots()
// for a new window).
TFormReadResult ReadFormFile(const QString& fileName, const TFormSlots& formSlots,
                             const TReadProgress& progress = {});

}  // namespace kvl
