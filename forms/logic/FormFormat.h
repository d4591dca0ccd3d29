#pragma once

// The input-form file as a format: line classes, markup kinds, setting
// lines, fields, list files and the line codec of encoded (.KVX) forms.
// The reader and the writer share these routines.

#include "forms/logic/FormItem.h"

#include <QString>
#include <QStringList>

namespace kvl {

// ------------------------------------------------------------------ lines

// At most this many characters of a line are used.
inline constexpr int FormLineCapacity = 255;

// The lines of a form, a list file or a help file: a line ends at CR LF, at
// LF or at CR alone, so files written on any system read line by line. A
// last line without an end counts.
QList<QByteArray> SplitFormLines(const QByteArray& bytes);

// Reads the lines of a text file as SplitFormLines splits them, whole.
// False when the file cannot be read; a name that is no regular file (a
// FIFO, a device, a directory) is never opened, notRegular is then true.
bool ReadFormFileLines(const QString& path, QList<QByteArray>& lines,
                       bool* notRegular = nullptr, QByteArray* bytes = nullptr);

// A file name read from a text file (an index file, a form's list of the
// distributable), its bytes taken as Latin-1: the file of those characters
// when it exists, else the file whose name is those very bytes (a name that
// is not UTF-8, as the shell keeps such names), else the name as read. A
// relative name is looked for in baseDir when one is given.
QString NameOnDisk(const QString& latin1Name, const QString& baseDir = QString());

// A file name as a line of a text file holds it: Latin-1 when it can be,
// else the escape of the recent-file list and the name's own bytes; and
// back. Lines without the escape read through NameOnDisk.
QByteArray NameLine(const QString& name);
QString NameOfLine(const QByteArray& line);

// Markup kinds in the order they are tested; the first match wins.
enum TMarkupKind : int {
    mlNone = 0,          // not a markup line (a deck line)
    mlCheckGroupHead,    // "*|{" anywhere
    mlRadioGroupHead,    // "*|(" anywhere
    mlGroupHead,         // "*|[" anywhere
    mlGroupClose,        // "*|]" at column 1 or 4
    mlFont,              // "*|<FONT" anywhere, any case
    mlTab,
    mlAlign,
    mlSize,
    mlStyle,
    mlColor,
    mlAppLink,           // "*|<APPLINK" at column 1, any case: link picture
    mlPicture,           // "*|<PICTURE>" at column 1, any case
    mlTextItem,          // "*|*" at column 1
    mlBackground,        // "*|<BACKGROUND>" at column 1, any case
    mlBefore,
    mlAfter,
    mlFileItem,          // "*|?" at column 1
    mlListItem,          // "*|<" at column 1
    mlValueItem,         // any other markup line
};

// A markup line: at least two characters, "*|" at column 1.
bool IsMarkupLine(const QString& line);
// True when the line begins with the hidden mark "*|#".
bool HasHiddenMark(const QString& line);
TMarkupKind ClassifyMarkup(const QString& line);

// A whole number, blanks trimmed first; false when it cannot be read.
bool ParseWholeNumber(const QString& text, int& value);

// ------------------------------------------------------------------ settings

enum class TSettingResult {
    Ok,
    InputError,       // "***Input Error***   " + line; the reading ends
    UnknownColor,     // "***Unrecognized color***   " + line; the reading ends
};

// Applies a setting line (kinds mlFont to mlColor) to the slots. The line is
// the markup line as read (hidden mark removed).
TSettingResult ApplySettingLine(TMarkupKind kind, const QString& line, TFormSlots& formSlots);

// The number of pixels of a TAB setting's data ("2.5 CM", "1IN", "150",
// "DEF" gives -1); false when the number cannot be read.
bool TabPixels(const QString& data, int& pixels);

// Tokens of a FONT setting's data: separated by blanks, a token in double
// quotes may hold blanks.
QStringList FontTokens(const QString& data);

// The number format that a max field fixes: exponent form with 4 decimals
// when it holds "E" (any case), else fixed with its decimals after ".".
TRealFormat FormatFromMaxField(const QString& maxField);

// The link field of value and list items (the field trimmed).
TLinkField ParseLinkField(const QString& field);

// A statement name = value: the name (everything before the first "=",
// blanks included, cut to 10) and the value text (after it, trimmed).
// False when the line has no "=".
bool SplitStatement(const QString& line, QString& name, QString& value);

// An ASSIGN statement: "ASSIGN" (any case) as its first six characters, then
// a file name (in double quotes when it holds blanks) and a unit number.
// False when the line is no ASSIGN statement or the unit cannot be read.
bool SplitAssign(const QString& line, QString& fileName, int& unitNumber);

// ------------------------------------------------------------------ list files

// The column-th field of a list-file line: trimmed, ends at the first comma
// or tab; the rest trimmed again for the next field. Columns below 1 give an
// empty field.
QString ListField(const QString& line, int column);

// Looks keyText (or, when keyText is empty after trimming, keyNumber) up in
// the key column of list lines (ReadListFile) and gives the result column's
// field of the first matching line and its index from 0; "not found" and 0
// when no line matches.
void LookupListLines(const QStringList& lines, int resultColumn, int keyColumn,
                     const QString& keyText, long double keyNumber, QString& result,
                     int& index);

// The lines of a list file after its count line: at most N lines.
// False when the file cannot be opened; ioError is then 2 for a missing
// file, 5 for one that cannot be read, and -1 for a name that is no
// regular file.
bool ReadListFile(const QString& listFile, QStringList& lines, int* ioError = nullptr);

inline constexpr const char* NotFoundText = "not found";

// ------------------------------------------------------------------ codec

// Encoded forms are recognised by their extension alone (".KVX" in any
// case), never by the text elsewhere in the path.
bool IsEncodedFormName(const QString& fileName);

// The codec shifts each character by a fixed offset plus the digit of a
// repeating key text at its position. The shift runs over the byte values
// other than NUL, LF and CR, so an encoded line keeps its length and never
// gains a byte that would break it into lines; those three bytes stay as they
// are. The constants live in FormFormat.cpp, once for both directions.
QString EncodeLine(const QString& line, bool encode);
QString DecodeLine(const QString& line, bool encoded);

}  // namespace kvl
