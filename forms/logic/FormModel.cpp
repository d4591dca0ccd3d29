// The values of an input form: read from their lines, changed by the user,
// converted between the unit systems and written back.

#include "forms/logic/FormModel.h"

#include "shell/logic/Lib1.h"

namespace kvl {

namespace {

// Blanks and tabs are the only characters treated as gaps around a statement's value.
bool IsGap(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The deck's own number format for values written back: exponent form
// with 13 decimals.
const TRealFormat DeckFormat{false, 13};

}  // namespace

// ------------------------------------------------------------------ units

long double ToShownUnits(long double deckValue, long double offset, long double factor,
                         int unitSystem)
{
    // Any system but 2 shows the deck value as it is. Example: deck 10, offset 2, factor 3 shows
    // (10 + 2) x 3 = 36 in system 2.
    return unitSystem == 2 ? (deckValue + offset) * factor : deckValue;
}

long double ToDeckUnits(long double shownValue, long double offset, long double factor,
                        int unitSystem)
{
    // The inverse of the example in ToShownUnits: 36 / 3 - 2 = 10. A factor of 0 would divide by
    // zero, so the shown value passes through unchanged.
    if (unitSystem != 2 || factor == 0)
        return shownValue;
    return shownValue / factor - offset;
}

// ------------------------------------------------------------------ values in lines

TValueToken ReadValueToken(const QString& line)
{
    TValueToken token;
    // Only the first "=" counts. Without one the token stays empty, with Start and End at 0.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return token;
    token.Found = true;
    qsizetype start = eq + 1;
    while (start < line.size() && IsGap(line[start]))
        ++start;
    // The "!" search starts at the value, not at the line's start. Example "T = 60   ! start": "="
    // at 2, start 4, "!" at 9, end trimmed back to 6, text "60".
    qsizetype end = line.indexOf(QLatin1Char('!'), start);
    if (end < 0)
        end = line.size();
    while (end > start && IsGap(line[end - 1]))
        --end;
    token.Start = start;
    token.End = end;
    token.Text = line.mid(start, end - start);
    // Only a value with no inner gap is tried as a number: "2 * 3" is never parsed, and "2*3" is
    // parsed but fails. Code 0 from ParseRealDot is the only result taken as a conversion.
    bool single = !token.Text.isEmpty();
    for (QChar c : token.Text)
        single = single && !IsGap(c);
    if (single) {
        long double x = 0;
        int code = 0;
        ParseRealDot(token.Text, x, code);
        if (code == 0) {
            token.Converts = true;
            token.Number = x;
        }
    }
    return token;
}

QString ReplaceValueToken(const QString& line, const QString& text)
{
    const TValueToken token = ReadValueToken(line);
    if (!token.Found)
        return line;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A value that follows "=" directly, or an empty one, gets a blank first: "X=5" with "7" gives
    // "X= 7".
    const QString gap = token.Start == eq + 1 ? QStringLiteral(" ") : QString();
    return line.left(token.Start) + gap + text + line.mid(token.End);
}

// ------------------------------------------------------------------ item values

QString UntouchedValueText(const TFormItem& item, int unitSystem)
{
    // A value that is no number shows its written text in every unit system.
    if (!item.ValueConverts)
        return item.ValueText;
    return FormatReal(item.Format,
                      ToShownUnits(item.Value, item.Offset, item.Factor, unitSystem));
}

void SetBoxText(TFormItem& item, const QString& text, int unitSystem)
{
    item.BoxText = text;
    // Changed compares with CleanText, so typing the untouched text back counts as no change.
    item.Changed = text != item.CleanText;
    if (item.Kind != fkValue)
        return;
    long double x = 0;
    int code = 0;
    ParseRealDot(text, x, code);
    // An unchanged box keeps the read Value as its number, so rounding in the shown text never
    // reaches the deck value.
    item.NumberValid = item.Changed && code == 0;
    item.Number = item.NumberValid ? ToDeckUnits(x, item.Offset, item.Factor, unitSystem)
                                   : item.Value;
}

void FollowStatement(const TFormItem& typed, TFormItem& other, int unitSystem)
{
    if (typed.Kind != fkValue || other.Kind != fkValue)
        return;
    // When typed is back to its untouched text, other also returns to its clean text and its read
    // value.
    if (!typed.Changed) {
        other.BoxText = other.CleanText;
        other.Changed = false;
        other.NumberValid = false;
        other.Number = other.Value;
        return;
    }
    if (!typed.NumberValid)
        return;
    other.Number = typed.Number;
    other.NumberValid = true;
    // typed's number is already in deck units, so each item converts it through its own offset and
    // factor. Two items with different units show the same deck value.
    other.BoxText = FormatReal(other.Format,
                               ToShownUnits(typed.Number, other.Offset, other.Factor, unitSystem));
    other.Changed = true;
}

QString SwitchUnits(TFormItem& item, int fromSystem, int toSystem)
{
    if (item.Kind != fkValue || fromSystem == toSystem)
        return item.BoxText;
    // An unchanged box gets a new box text and a new clean text, both built from the read value in
    // the new system.
    if (!item.Changed) {
        item.BoxText = item.CleanText = UntouchedValueText(item, toSystem);
        return item.BoxText;
    }
    // The untouched text of the new system is what the box would show
    // without the change: a change back to it counts as none.
    item.CleanText = UntouchedValueText(item, toSystem);
    // A changed text that is no number stays as typed. A number is rewritten from the stored
    // deck-unit Number, so switching back and forth adds no rounding.
    if (item.NumberValid) {
        item.BoxText = FormatReal(item.Format,
                                  ToShownUnits(item.Number, item.Offset, item.Factor, toSystem));
    }
    return item.BoxText;
}

QString BoxRefusal(const TFormItem& item, const QString& text)
{
    if (item.Kind == fkText) {
        if (text.contains(QLatin1Char('|')))
            return QStringLiteral("The character \"|\" cannot be used in a text field.");
        return QString();
    }
    if (item.Kind != fkValue)
        return QString();
    // Only the first 255 characters are checked. The empty-field message is given only when the
    // parse fails.
    const QString value = text.left(255);
    long double x = 0;
    int code = 0;
    ParseRealDot(value, x, code);
    if (code != 0)
        return value.isEmpty() ? QStringLiteral("The input field is empty")
                               : QStringLiteral("Illegal character in input");
    // The bounds are compared with the number as typed, in the units shown, not with its deck
    // value.
    if (x > item.MaxValue || x < item.MinValue)
        return QStringLiteral("This parameter must be >= ") + FormatReal(item.Format, item.MinValue)
               + QStringLiteral(" and <= ") + FormatReal(item.Format, item.MaxValue);
    return QString();
}

long double DeckNumber(const TFormItem& item)
{
    return item.Changed && item.NumberValid ? item.Number : item.Value;
}

int HelpNumberOf(const TFormItem& item)
{
    return item.Kind == fkText ? item.BoxHelpNumber : item.HelpNumber;
}

void MarkWritten(TFormItem& item, int unitSystem)
{
    Q_UNUSED(unitSystem);
    switch (item.Kind) {
    case fkValue:
        // A written number becomes the read value, with its text in the deck format. A changed
        // text that was no number leaves ValueText as read.
        if (item.Changed && item.NumberValid) {
            item.Value = item.Number;
            item.ValueText = FormatReal(DeckFormat, item.Number);
            item.ValueConverts = true;
        }
        break;
    case fkText:
        item.TextValue = item.BoxText;
        break;
    case fkList:
        item.FoundIndex = item.SelectedIndex;
        break;
    case fkFile:
        item.ReadFileName = item.FileName;
        break;
    default:
        break;
    }
    // The box text becomes the clean text for every kind, so the next SetBoxText compares against
    // what was saved.
    item.CleanText = item.BoxText;
    item.Changed = false;
    item.NumberValid = false;
}

}  // namespace kvl
