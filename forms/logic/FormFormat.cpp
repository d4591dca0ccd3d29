// The input-form file format: classifier, setting lines, fields, list files
// and the line codec.

#include "forms/logic/FormFormat.h"

#include "platform/FileKind.h"
#include "platform/FileRead.h"
#include "platform/PathResolver.h"
#include "platform/TextFile.h"
#include "shell/logic/Lib1.h"
#include "shell/logic/SettingsFiles.h"

#include <QFileInfo>

#include <cmath>

namespace kvl {

namespace {

const QLatin1Char Bar('|');
const QLatin1Char Blank(' ');

// QString::mid clamps at the end, so a prefix that would run past the end of text compares against
// a shorter string and does not match.
bool startsAt(const QString& text, qsizetype column, QLatin1String prefix)
{
    return text.mid(column, prefix.size()) == prefix;
}

// The character at a 1-based column, or NUL beyond the end.
QChar columnChar(const QString& line, int column)
{
    // Columns count from 1 here, as in the setting-line layouts below, so column 8 is line[7].
    return column - 1 < line.size() ? line[column - 1] : QChar();
}

QString trimmed(const QString& text)
{
    QString t = text;
    TrimBlanks(t, -1);
    return t;
}

// Only spaces are stripped, and only at the end: "ab  " gives "ab", while a trailing tab stays.
QString trimmedEnd(const QString& text)
{
    qsizetype e = text.size();
    while (e > 0 && text[e - 1] == Blank)
        --e;
    return text.left(e);
}

// Colour words may raise a conversion error for a malformed "RGB(": such a
// word counts as no colour.
bool colorWord(const QString& text, uint32_t& color)
{
    // A false return leaves color as the caller set it, so callers can keep an earlier colour.
    try {
        return ColorFromName(text, color);
    } catch (const ConversionError&) {
        return false;
    }
}

}  // namespace

TFormSlots DefaultFormSlots()
{
    TFormSlots s;
    s.Font(1).Style = fsBold;
    s.Font(1).Color = 0x0000FF;  // red
    s.Font(2).Color = 0x000000;  // black
    s.Font(3).Color = 0xFF0000;  // blue
    return s;
}

QString ShownUnits(const TFormItem& item, int unitSystem)
{
    // Any unit system other than 2 shows Units1.
    return unitSystem == 2 ? item.Units2 : item.Units1;
}

// ------------------------------------------------------------------ lines

QList<QByteArray> SplitFormLines(const QByteArray& bytes)
{
    // Each CR, LF or CRLF ends a line, and no terminator is kept. "a\r\nb\n" gives ["a","b"],
    // while "a\n\n" gives ["a",""]: a final terminator adds no empty line, but an empty line
    // between terminators stays.
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r')
            continue;
        lines.append(bytes.mid(start, i - start));
        // A CR directly followed by LF counts as one terminator, not two.
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // The last line is kept even when the file does not end with a terminator.
    if (start < n)
        lines.append(bytes.mid(start));
    return lines;
}

bool ReadFormFileLines(const QString& path, QList<QByteArray>& lines, bool* notRegular,
                       QByteArray* bytes)
{
    const QString resolved = resolvePath(path);
    // notRegular is set before the existence check, so a caller can tell a directory or device
    // from a missing file after a false return.
    if (notRegular)
        *notRegular = existsButNotRegular(resolved);
    if (!isFile(resolved))
        return false;
    // The one reader of the platform: a name whose bytes are not UTF-8
    // opens as a deck's does.
    QByteArray all;
    if (!readWholeFile(resolved, all))
        return false;
    lines = SplitFormLines(all);
    if (bytes)
        *bytes = all;
    return true;
}

// A relative name (no leading "/" or "\" and no ":") is looked up under baseDir. The name as given
// wins when it exists. Otherwise its Latin-1 bytes are decoded as a file name, and that form is
// returned if it exists. In every other case the name comes back unchanged.
QString NameOnDisk(const QString& latin1Name, const QString& baseDir)
{
    const auto exists = [&baseDir](const QString& name) {
        const bool relative = !name.startsWith(QLatin1Char('/'))
                              && !name.startsWith(QLatin1Char('\\'))
                              && !name.contains(QLatin1Char(':'));
        return pathExists(relative && !baseDir.isEmpty() ? baseDir + QLatin1Char('/') + name
                                                         : name);
    };
    if (latin1Name.isEmpty() || exists(latin1Name))
        return latin1Name;
    QByteArray bytes;
    if (!toLatin1Checked(latin1Name, bytes))
        return latin1Name;
    const QString exact = decodeFileName(bytes);
    return exact != latin1Name && exists(exact) ? exact : latin1Name;
}

QByteArray NameLine(const QString& name)
{
    QByteArray plain;
    // A name that itself starts with the escape is always encoded, so NameOfLine can never take a
    // plain name for an escaped one. Names beyond Latin-1 are encoded too.
    if (!name.startsWith(QLatin1String(RecentListEscape)) && toLatin1Checked(name, plain))
        return plain;
    return QByteArray(RecentListEscape) + encodeFileName(name);
}

QString NameOfLine(const QByteArray& line)
{
    const QByteArray escape(RecentListEscape);
    // This is the inverse of NameLine: escaped lines are decoded, and plain Latin-1 lines are
    // matched against the disk by NameOnDisk.
    return line.startsWith(escape) ? decodeFileName(line.mid(escape.size()))
                                   : NameOnDisk(fromLatin1Bytes(line));
}

bool IsMarkupLine(const QString& line)
{
    return line.size() >= 2 && line[0] == QLatin1Char('*') && line[1] == Bar;
}

bool HasHiddenMark(const QString& line)
{
    return line.startsWith(QLatin1String("*|#"));
}

// Order decides the kind. Group heads are found anywhere in the line and case-sensitively. A close
// counts at column 0 or after a three-character prefix such as "*|#". Setting keywords match
// anywhere in the upper-cased line. The generic "*|<" list test comes after every specific tag,
// and any other markup line is a value item.
TMarkupKind ClassifyMarkup(const QString& line)
{
    if (!IsMarkupLine(line))
        return mlNone;
    const QString upper = UpperCaseStr(line);
    if (line.contains(QLatin1String("*|{")))
        return mlCheckGroupHead;
    if (line.contains(QLatin1String("*|(")))
        return mlRadioGroupHead;
    if (line.contains(QLatin1String("*|[")))
        return mlGroupHead;
    if (startsAt(line, 0, QLatin1String("*|]")) || startsAt(line, 3, QLatin1String("*|]")))
        return mlGroupClose;
    static const struct {
        const char* prefix;
        TMarkupKind kind;
    } anywhere[] = {
        {"*|<FONT", mlFont},   {"*|<TAB", mlTab},     {"*|<ALIGN", mlAlign},
        {"*|<SIZE", mlSize},   {"*|<STYLE", mlStyle}, {"*|<COLOR", mlColor},
    };
    for (const auto& a : anywhere)
        if (upper.contains(QLatin1String(a.prefix)))
            return a.kind;
    if (upper.startsWith(QLatin1String("*|<APPLINK")))
        return mlAppLink;
    if (upper.startsWith(QLatin1String("*|<PICTURE>")))
        return mlPicture;
    if (line.startsWith(QLatin1String("*|*")))
        return mlTextItem;
    if (upper.startsWith(QLatin1String("*|<BACKGROUND>")))
        return mlBackground;
    if (upper.startsWith(QLatin1String("*|<BEFORE>")))
        return mlBefore;
    if (upper.startsWith(QLatin1String("*|<AFTER>")))
        return mlAfter;
    if (line.startsWith(QLatin1String("*|?")))
        return mlFileItem;
    if (line.startsWith(QLatin1String("*|<")))
        return mlListItem;
    return mlValueItem;
}

// Accepts one optional sign and then ASCII digits only. isDigit alone would pass other Unicode
// digits, which the > '9' test rejects. An empty or sign-only text, or one that overflows int,
// fails and leaves value untouched.
bool ParseWholeNumber(const QString& text, int& value)
{
    const QString t = trimmed(text);
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    if (i == t.size())
        return false;
    for (qsizetype k = i; k < t.size(); ++k)
        if (!t[k].isDigit() || t[k].unicode() > '9')
            return false;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok)
        return false;
    value = v;
    return true;
}

// ------------------------------------------------------------------ settings

QStringList FontTokens(const QString& data)
{
    // Splits on spaces, and a double-quoted token keeps its spaces. For example, ARIAL "COURIER
    // NEW" 12 gives ARIAL, COURIER NEW and 12. A quote with no closing quote runs to the end of
    // data.
    QStringList tokens;
    qsizetype i = 0;
    const qsizetype n = data.size();
    while (i < n) {
        while (i < n && data[i] == Blank)
            ++i;
        if (i >= n)
            break;
        if (data[i] == QLatin1Char('"')) {
            const qsizetype close = data.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? n : close;
            tokens << data.mid(i + 1, end - i - 1);
            i = close < 0 ? n : close + 1;
        } else {
            qsizetype e = i;
            while (e < n && data[e] != Blank)
                ++e;
            tokens << data.mid(i, e - i);
            i = e;
        }
    }
    return tokens;
}

// The leading run of "-0123456789." is the number and the rest is the unit. A unit beginning with
// "DEF" gives -1 whatever precedes it. CM converts at 96 pixels per 2.54, so "2.54CM" gives 96, IN
// converts at 96 per inch, and any other unit is already pixels. The result is rounded and must
// lie within ±1e9.
bool TabPixels(const QString& data, int& pixels)
{
    static const QLatin1String numberChars("-0123456789.");
    qsizetype k = 0;
    while (k < data.size() && numberChars.contains(data[k]))
        ++k;
    const QString unit = data.mid(k);
    if (unit.left(3) == QLatin1String("DEF")) {
        pixels = -1;
        return true;
    }
    long double x = 0;
    int code = 0;
    ParseRealDot(data.left(k), x, code);
    if (code != 0)
        return false;
    if (unit.contains(QLatin1String("CM")))
        x = x * 96 / 2.54L;
    else if (unit.contains(QLatin1String("IN")))
        x = x * 96;
    x = std::nearbyint(x);
    if (!std::isfinite(x) || x > 1e9L || x < -1e9L)
        return false;
    pixels = int(x);
    return true;
}

// slotColumn is the 1-based column just after the tag. For "*|<SIZE2>14", "*|<SIZE" fills seven
// columns, so column 8 holds slot 2. mid(slotColumn + 1) then skips the digit and the next
// character, leaving "14". Only TAB accepts slot 0.
TSettingResult ApplySettingLine(TMarkupKind kind, const QString& line, TFormSlots& formSlots)
{
    int slotColumn = 0;
    QLatin1String slotChars("123");
    switch (kind) {
    case mlFont: slotColumn = 8; break;
    case mlTab: slotColumn = 7; slotChars = QLatin1String("0123"); break;
    case mlAlign: slotColumn = 9; break;
    case mlSize: slotColumn = 8; break;
    case mlStyle: slotColumn = 9; break;
    case mlColor: slotColumn = 9; break;
    default: return TSettingResult::InputError;
    }
    const QChar slotChar = columnChar(line, slotColumn);
    if (slotChar.isNull() || !slotChars.contains(slotChar))
        return TSettingResult::InputError;
    const int slot = slotChar.unicode() - '0';
    QString data = UpperCaseStr(line.mid(slotColumn + 1));
    // FONT keeps its blanks for FontTokens to split, and TAB keeps them as they are.
    if (kind != mlFont && kind != mlTab)
        data = trimmed(data);

    switch (kind) {
    case mlFont: {
        TFontSlot& f = formSlots.Font(slot);
        // Tokens apply in order, so a later one overrides an earlier one. "12 BOLD ARIAL" sets
        // size 12, skips BOLD and names ARIAL. A digit-first token that is not a whole number
        // fails the line, but tokens before it have already been applied.
        for (const QString& token : FontTokens(data)) {
            uint32_t color = 0;
            if (!token.isEmpty() && token[0].isDigit() && token[0].unicode() <= '9') {
                int size = 0;
                if (!ParseWholeNumber(token, size))
                    return TSettingResult::InputError;
                f.Size = size;
            } else if (colorWord(token, color)) {
                f.Color = color;
            } else if (token.contains(QLatin1String("BOLD"))
                       || token.contains(QLatin1String("ITALIC"))
                       || token.contains(QLatin1String("UNDERLINE"))
                       || token.contains(QLatin1String("NONE"))) {
                // Styles belong to STYLE lines.
            } else {
                f.Name = token.left(FontNameCapacity);
            }
        }
        return TSettingResult::Ok;
    }
    case mlTab: {
        int pixels = 0;
        if (!TabPixels(data, pixels))
            return TSettingResult::InputError;
        formSlots.Tabs[size_t(slot)] = pixels;
        // Tab 0 never keeps the -1 that "DEF" produces; it becomes 0.
        if (formSlots.Tabs[0] < 0)
            formSlots.Tabs[0] = 0;
        return TSettingResult::Ok;
    }
    case mlAlign: {
        TFontSlot& f = formSlots.Font(slot);
        // Each keyword is tested in turn, so the last one found in this order wins: "LEFT CENTER"
        // gives centre.
        if (data.contains(QLatin1String("LEFT")))
            f.Align = saLeft;
        if (data.contains(QLatin1String("RIGHT")))
            f.Align = saRight;
        if (data.contains(QLatin1String("CENTER")))
            f.Align = saCenter;
        return TSettingResult::Ok;
    }
    case mlSize: {
        int size = 0;
        if (!ParseWholeNumber(data, size))
            return TSettingResult::InputError;
        formSlots.Font(slot).Size = size;
        return TSettingResult::Ok;
    }
    case mlStyle: {
        uint8_t style = 0;
        if (data.contains(QLatin1String("BOLD")))
            style |= fsBold;
        if (data.contains(QLatin1String("ITALIC")))
            style |= fsItalic;
        if (data.contains(QLatin1String("UNDERLINE")))
            style |= fsUnderline;
        // NONE clears every style even when other style words share the line.
        if (data.contains(QLatin1String("NONE")))
            style = 0;
        formSlots.Font(slot).Style = style;
        return TSettingResult::Ok;
    }
    case mlColor: {
        uint32_t color = 0;
        // An unknown colour gets its own result, apart from InputError, so the caller can report
        // it differently.
        if (!colorWord(data, color))
            return TSettingResult::UnknownColor;
        formSlots.Font(slot).Color = color;
        return TSettingResult::Ok;
    }
    default:
        return TSettingResult::InputError;
    }
}

// An "E" anywhere selects exponent form with 4 decimals. Otherwise the decimals are the characters
// after the first dot: "123.45" gives 2, while "100" and "5." give 0.
TRealFormat FormatFromMaxField(const QString& maxField)
{
    const QString t = trimmed(maxField);
    TRealFormat f;
    if (t.contains(QLatin1Char('E'), Qt::CaseInsensitive)) {
        f.Fixed = false;
        f.Decimals = 4;
        return f;
    }
    f.Fixed = true;
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    f.Decimals = int16_t(dot < 0 ? 0 : t.size() - dot - 1);
    return f;
}

// "APPLINK" anywhere, in any case, makes the link present, and the argument is whatever follows
// the first bar. Column 8 of the trimmed field selects the link. "APPLINK2|x" gives number 2 and
// argument "x". "APPLINK\PIC.BMP|a" gives bitmap "PIC.BMP", the text from after the backslash up
// to the bar. A bar at or before column 8 selects neither.
TLinkField ParseLinkField(const QString& field)
{
    TLinkField link;
    const QString f = trimmed(field);
    if (!UpperCaseStr(f).contains(QLatin1String("APPLINK")))
        return link;
    link.Present = true;
    const qsizetype bar = f.indexOf(Bar);
    link.Argument = bar < 0 ? QString() : f.mid(bar + 1);
    const QChar n = columnChar(f, 8);
    if (n >= QLatin1Char('1') && n <= QLatin1Char('4') && (bar < 0 || bar > 7)) {
        link.LinkNumber = n.unicode() - '0';
    } else if (n == QLatin1Char('\\') && (bar < 0 || bar > 7)) {
        link.BitmapFile = f.mid(8, bar < 0 ? -1 : bar - 8);
    }
    return link;
}

bool SplitStatement(const QString& line, QString& name, QString& value)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // The name is everything before the first "=", untrimmed and cut to 10 characters. Without "="
    // the name is empty, the value is the whole line trimmed, and the result is false.
    name = line.left(eq < 0 ? 0 : eq).left(10);
    value = trimmed(line.mid(eq + 1));
    return eq >= 0;
}

bool SplitAssign(const QString& line, QString& fileName, int& unitNumber)
{
    // The keyword is matched case-insensitively and needs no blank after it. A quoted name may
    // hold blanks: ASSIGN "MY FILE.DAT" 7 gives "MY FILE.DAT" and 7. fileName is set even when the
    // unit number then fails to parse.
    if (UpperCaseStr(line.left(6)) != QLatin1String("ASSIGN"))
        return false;
    QString rest = line.mid(6);
    qsizetype i = 0;
    while (i < rest.size() && rest[i] == Blank)
        ++i;
    rest = rest.mid(i);
    QString unit;
    if (rest.startsWith(QLatin1Char('"'))) {
        const qsizetype close = rest.indexOf(QLatin1Char('"'), 1);
        if (close < 0)
            return false;
        fileName = rest.mid(1, close - 1);
        unit = rest.mid(close + 1);
    } else {
        const qsizetype blank = rest.indexOf(Blank);
        fileName = blank < 0 ? rest : rest.left(blank);
        unit = blank < 0 ? QString() : rest.mid(blank + 1);
    }
    return ParseWholeNumber(unit, unitNumber);
}

// ------------------------------------------------------------------ list files

QString ListField(const QString& line, int column)
{
    if (column < 1)
        return {};
    QString rest = trimmed(line);
    for (int c = 1;; ++c) {
        qsizetype end = -1;
        for (qsizetype k = 0; k < rest.size(); ++k) {
            if (rest[k] == QLatin1Char(',') || rest[k] == QLatin1Char('\t')) {
                end = k;
                break;
            }
        }
        if (c == column)
            return end < 0 ? rest : rest.left(end);
        if (end < 0)
            return {};
        rest = trimmed(rest.mid(end + 1));
    }
}

bool ReadListFile(const QString& listFile, QStringList& lines, int* ioError)
{
    lines.clear();
    QList<QByteArray> raw;
    bool notRegular = false;
    if (!ReadFormFileLines(listFile, raw, &notRegular)) {
        // -1 means the path exists but is not a regular file, 5 means it exists but could not be
        // read, and 2 means it is missing.
        if (ioError)
            *ioError = notRegular ? -1 : pathExists(resolvePath(listFile)) ? 5 : 2;
        return false;
    }
    for (QByteArray& line : raw)
        line.truncate(FormLineCapacity);
    if (raw.isEmpty())
        return true;
    // Line 1 begins with the count; the rest of that line is ignored.
    const QString first = fromLatin1Bytes(raw[0]);
    qsizetype i = 0;
    while (i < first.size() && first[i] == Blank)
        ++i;
    qsizetype e = i;
    if (e < first.size() && (first[e] == QLatin1Char('-') || first[e] == QLatin1Char('+')))
        ++e;
    while (e < first.size() && first[e] >= QLatin1Char('0') && first[e] <= QLatin1Char('9'))
        ++e;
    int count = 0;
    // At most count lines after the first are taken, and fewer if the file is shorter. A count
    // that is zero, negative or unparsable stays at or below 0, so no lines are taken.
    ParseWholeNumber(first.mid(i, e - i), count);
    for (qsizetype k = 1; k < raw.size() && k <= count; ++k)
        lines << fromLatin1Bytes(raw[k]);
    return true;
}

// A non-empty key, end-trimmed and upper-cased, is compared case-insensitively with the key
// column. An empty key compares that column as a number with keyNumber. The first matching line
// wins: result is its result-column field and index its 0-based line. With no match, result is
// NotFoundText and index is 0.
void LookupListLines(const QStringList& lines, int resultColumn, int keyColumn,
                     const QString& keyText, long double keyNumber, QString& result,
                     int& index)
{
    const QString key = UpperCaseStr(trimmedEnd(keyText));
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QString field = trimmedEnd(ListField(lines[k], keyColumn));
        bool match = false;
        if (!key.isEmpty()) {
            match = UpperCaseStr(field) == key;
        } else {
            long double x = 0;
            int code = 0;
            ParseRealDot(trimmed(field), x, code);
            match = code == 0 && x == keyNumber;
        }
        if (match) {
            result = ListField(lines[k], resultColumn);
            index = int(k);
            return;
        }
    }
    result = QLatin1String(NotFoundText);
    index = 0;
}

// ------------------------------------------------------------------ codec

namespace {

// The codec's constants, for the reader and the writer alike.
constexpr int CodecOffset = 71;
constexpr const char* CodecNumberText = "40213";
// Byte values that an encoded line may hold: all but NUL, LF and CR.
constexpr int CodecAlphabet = 253;

// This maps bytes 1..255, leaving out 10 and 13, onto 0..252. For example 1 gives 0, 9 gives 8, 11
// gives 9 and 14 gives 11. codecByte is its inverse: 9 gives 10, stepped past 10 to 11.
int codecIndex(int byte)
{
    return byte - (byte > 0) - (byte > 10) - (byte > 13);
}

int codecByte(int index)
{
    int b = index + 1;
    if (b >= 10)
        ++b;
    if (b >= 13)
        ++b;
    return b;
}

QString shiftLine(const QString& line, int direction)
{
    // Each character's shift depends on its position modulo the key length, so equal characters at
    // different places encode differently.
    static const int keyLength = int(std::char_traits<char>::length(CodecNumberText));
    QString out = line;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int c = out[i].unicode();
        // NUL, LF, CR and characters above 255 are left as they are. Since codecByte never yields
        // 0, 10 or 13, an encoded line still splits at the same places in SplitFormLines.
        if (c == 0 || c == 10 || c == 13 || c > 255)
            continue;
        const int shift = (CodecOffset + CodecNumberText[i % keyLength]) % CodecAlphabet;
        // Adding CodecAlphabet keeps the sum non-negative when decoding with direction -1, because
        // both the index and the shift are below 253. That makes shiftLine(shiftLine(x, 1), -1)
        // give x back.
        const int idx = (codecIndex(c) + direction * shift + CodecAlphabet) % CodecAlphabet;
        out[i] = QChar(codecByte(idx));
    }
    return out;
}

}  // namespace

bool IsEncodedFormName(const QString& fileName)
{
    QString name = fileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only the bare name's last extension counts, in any case: "a.kvx/form" is not encoded, while
    // "form.Kvx" is.
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && UpperCaseStr(name.mid(dot)) == QLatin1String(".KVX");
}

QString EncodeLine(const QString& line, bool encode)
{
    return encode ? shiftLine(line, 1) : line;
}

QString DecodeLine(const QString& line, bool encoded)
{
    return encoded ? shiftLine(line, -1) : line;
}

}  // namespace kvl
