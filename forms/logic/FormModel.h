#pragma once

// The values of an input form below its controls: each item's value as the
// file holds it (its exact text and, where it converts, its number), the
// value as it stands now, and whether the user changed it. The controls
// edit these records; the writer builds its lines from them alone. The unit
// conversion of the shown values and its inverse live here, once.

#include "forms/logic/FormItem.h"

#include <QString>

namespace kvl {

// ------------------------------------------------------------------ units

// The value shown in a unit system from the deck value (always in unit
// system 1): system 2 shows (value + offset) x factor.
long double ToShownUnits(long double deckValue, long double offset, long double factor,
                         int unitSystem);
// The inverse: the deck value of a value shown in a unit system. A factor
// of 0 has no inverse; the shown value is taken as it stands then.
long double ToDeckUnits(long double shownValue, long double offset, long double factor,
                        int unitSystem);

// ------------------------------------------------------------------ values in lines

// The value of a statement name = value as the line holds it. The value
// begins after the "=" and the blanks and tabs that follow it, and ends
// before a "!" comment and the blanks before it. It converts when it is one
// number; "60   ! start temperature" reads as 60, "2*3" and "2 * 3" do not
// convert and are kept as text.
struct TValueToken {
    bool Found = false;        // the line holds "="
    qsizetype Start = 0;       // first character of the value in the line
    qsizetype End = 0;         // one past its last character
    QString Text;              // the value as written
    bool Converts = false;
    long double Number = 0;
};
TValueToken ReadValueToken(const QString& line);

// The line with its value replaced by text; what stands before and after
// the value (the name, the blanks, a comment) stays. A value that follows
// the "=" directly gets one blank before it.
QString ReplaceValueToken(const QString& line, const QString& text);

// ------------------------------------------------------------------ item values

// The text a value item's box shows while the user has not changed it: the
// number in the item's format and unit system, or the text as written when
// it does not convert.
QString UntouchedValueText(const TFormItem& item, int unitSystem);

// The user set the text of a value or text item's box. A text that equals
// the one shown while untouched counts as no change. For value items the
// number is taken from the text (in the units shown) when it converts.
void SetBoxText(TFormItem& item, const QString& text, int unitSystem);

// Another value item of the same statement takes the value just given to
// typed: its box shows that value in its own format and units; a change
// back to the value as read is no change for it either. A text that is no
// number leaves it as it stands.
void FollowStatement(const TFormItem& typed, TFormItem& other, int unitSystem);

// The unit system changes: a changed value is taken over in the deck's
// units, and the box's new text is returned (the untouched text in the new
// system, or the changed value written in its format there).
QString SwitchUnits(TFormItem& item, int fromSystem, int toSystem);

// The value that the writer writes for a value item that changed, in the
// deck's units.
long double DeckNumber(const TFormItem& item);

// Why the text of a value or text item's box cannot be taken, or empty when
// it can: a value must be a number within its bounds (compared as shown);
// a text must not hold "|", which the file uses between its fields.
QString BoxRefusal(const TFormItem& item, const QString& text);

// The help topic of an item's box, list or file box: a text item's box has
// a number of its own.
int HelpNumberOf(const TFormItem& item);

// After a save: the values written become the values as read.
void MarkWritten(TFormItem& item, int unitSystem);

}  // namespace kvl
