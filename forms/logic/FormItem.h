#pragma once

// The item model of an input form, as the reader makes it from a file: one
// TFormItem per item in file order, with every field that the windows, the
// groups and the writer need. No widget lives here: the window makes the
// controls from these records and keeps them beside them.

#include "shell/logic/Lib1.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace kvl {

// ------------------------------------------------------------------ slots

// Font style bits of a slot.
enum TFontStyleBit : uint8_t {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
};

// Label alignments of a slot.
enum TSlotAlign : uint8_t {
    saLeft = 0,
    saRight = 1,
    saCenter = 2,
};

inline constexpr int FontNameCapacity = 30;
// TAB1 to TAB3 at this value place their controls automatically.
inline constexpr int AutoTab = -999;

struct TFontSlot {
    QString Name = QStringLiteral("Arial");  // at most 30 characters
    int Size = 10;                            // points
    uint8_t Style = 0;                        // TFontStyleBit bits
    uint32_t Color = 0;                       // platform colour number, red in the low byte
    uint8_t Align = saLeft;                   // TSlotAlign
    bool operator==(const TFontSlot&) const = default;
};

// The three font slots and the four tab positions that setting lines change
// for everything that follows them in the file.
struct TFormSlots {
    std::array<TFontSlot, 3> Fonts;                    // slots 1 to 3
    std::array<int, 4> Tabs{0, AutoTab, AutoTab, AutoTab};  // TAB0 to TAB3, pixels

    TFontSlot& Font(int slot) { return Fonts[size_t(slot - 1)]; }
    const TFontSlot& Font(int slot) const { return Fonts[size_t(slot - 1)]; }
    bool operator==(const TFormSlots&) const = default;
};

// A new form's slots: all "Arial" 10; slot 1 bold red, slot 2 plain black,
// slot 3 plain blue; all left; TAB0 0 and TAB1 to TAB3 automatic.
TFormSlots DefaultFormSlots();

// ------------------------------------------------------------------ items

enum TFormItemKind : uint8_t {
    fkText = 0,
    fkValue = 1,
    fkList = 2,
    fkFile = 3,
    fkPicture = 4,
    fkGroup = 5,
    fkCheckGroup = 6,
    fkRadioGroup = 7,
    fkLinkPicture = 8,
};

// The optional link field of value and list items.
struct TLinkField {
    bool Present = false;  // a link button is made
    int LinkNumber = 0;    // 1 to 4: application link; 0: the argument is the command
    QString Argument;      // the text after the field's "|"
    QString BitmapFile;    // own bitmap named between "\" and "|", as written; else empty
};

// One check box or radio button of a check-box or radio group.
struct TGroupButton {
    QString Caption;
    QStringList GroupNames;   // at most 20, each at most 60 characters, without "_"
    QList<bool> ShowFlags;    // true for a plain name, false for a "_" name
    QList<int> Targets;       // index in the item list of the named group; -1 undefined
    bool Marked = false;      // radio button line ended with "//checked"
    int LineNo = 0;           // its line in the file
    bool On = false;          // ticked or chosen now
};

inline constexpr int MaxGroupNames = 20;
inline constexpr int GroupNameCapacity = 60;

struct TFormItem {
    // -- every item
    int Ordinal = 0;          // item counter for text, value, list, file items; else 0
    int HelpNumber = 0;       // text items: 0 (their box has BoxHelpNumber)
    uint8_t Kind = fkText;    // TFormItemKind
    int DeckLineNo = 0;       // 1-based: annotated deck line, or the markup/head line itself
    QString DeckLine;         // the remembered line (value, list, file items), <= 128
    QString MarkupLine;       // the markup line after a hidden mark is removed, <= 128
    int MarkupLineNo = 0;     // the markup line's own number
    QString Label;            // first markup field; the caption of groups
    TFormSlots Slots;         // slots and tabs when the item was made
    std::array<int, 4> Tabs{0, AutoTab, AutoTab, AutoTab};  // the same tabs, as the record keeps
    bool InGroup = false;     // read inside an open group; true for a group itself
    int GroupIndex = -1;      // kinds 0-4, 8 in a group: index of that group's item; 5-7: own
    int ParentIndex = -1;     // item whose box holds the controls; -1 the scroll box
    bool Complete = true;     // false after an input error in this item's fields
    QString VarName;          // name part of the annotated statement, <= 10
    QString Units1;           // <= 25; a single blank for list and file items
    QString Units2;

    // -- text item (kind 0)
    bool HasValue = false;    // a free-text box follows the label
    QString TextValue;        // the value field as it stands
    int BoxHelpNumber = 0;    // the free-text box's help number (third field)

    // -- the value as it stands now (value, text, list and file items): what
    // the controls show and the writer writes
    bool Changed = false;     // changed by the user since it was read or written
    QString BoxText;          // value and text items: the box's text
    QString CleanText;        // the box's text while unchanged

    // -- value item (kind 1)
    QString ValueText;        // the statement's value as written
    bool ValueConverts = true;  // ValueText is a number
    long double Value = 0;    // deck value as read, unit system 1
    bool NumberValid = false; // a changed box holds a number
    long double Number = 0;   // that number in the deck's units
    long double Offset = 0;
    long double Factor = 1;
    long double MinValue = 0;
    long double MaxValue = 0;
    int MaxTextLength = 0;    // length of the max field
    TRealFormat Format{true, 0};
    TLinkField Link;          // value and list items

    // -- list item (kind 2)
    QString ListFile;         // as written
    QString ListFilePath;     // found through the resolver, absolute
    int DisplayColumn = 0;
    int ValueColumn = 0;
    bool IsAssign = false;
    QString CurrentValue;     // <= 80; after reading the display text (or "not found")
    int UnitNumber = 0;       // list and file items with an ASSIGN statement
    int FoundIndex = 0;       // the entry selected as read or last written
    int SelectedIndex = 0;    // the entry selected now
    QStringList Entries;      // the display column of every list line

    // -- file item (kind 3)
    QString FileName;         // without the quotes it may have been written in
    QString ReadFileName;     // the name as read or last written
    bool Chosen = false;      // its file dialog was shown since the last save

    // -- picture and link picture (kinds 4, 8)
    QString FileOrText;       // the picture source as written (quotes included for a text)
    bool IsText = false;      // the source was a quoted text, drawn as a picture
    QString PictureText;      // the text between the quotes
    QString PicturePath;      // the bitmap file found through the resolver, absolute
    QString Argument;         // words after the source (link pictures: upper-cased)
    uint8_t PictureAlign = 1; // 0 left, 1 center, 2 right
    int LinkNumber = 0;       // the picture's tag: 0 plain, 1-4 link, 99 own command

    // -- group, check-box group, radio group (kinds 5, 6, 7)
    QString GroupName;
    QString Caption;
    bool HasBoxColor = false;
    uint32_t BoxColor = 0;
    bool InitiallyVisible = true;   // false when the head line carried the hidden mark
                                    // (button groups too: the writer marks their lines)
    bool Visible = true;            // shown now
    bool IsRadio = false;
    QString BeforeCommand;          // "*|<BEFORE>" and "*|<AFTER>" read inside the group
    QString AfterCommand;
    QList<TGroupButton> Buttons;    // check-box and radio groups
    int RowCount = 0;               // kind 5: rows that grew the box (0: it stays empty)
    bool Closed = false;            // kind 5: its close line was read
};

// The units shown in a unit system: units 2 in system 2, else units 1.
QString ShownUnits(const TFormItem& item, int unitSystem);

}  // namespace kvl
