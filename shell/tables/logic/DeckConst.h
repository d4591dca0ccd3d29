#pragma once

// The constants that a deck or input-form file declares, as the New Table
// dialog offers them, and the "%d" formatter of the run-deck messages.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace kvl {

struct TParInfo {
    QString Name;         // text before "=", leading blanks removed, upper-cased
    QString UnitText;     // "[unit]", empty, or a UNIT label
    QString Description;  // at most 60 characters
};

struct TConstantEntry : TParInfo {
    int32_t Count = 0;    // 0, or the count of the first entry of that name + 1
};

// No list until a reading meets a statement beginning with "CON"; then the
// entries in file order (the list may be empty).
extern std::optional<QList<TConstantEntry>> DeckConstants;

// The most of a deck that a table reads: more is refused, not read.
inline constexpr qint64 MaxDeckBytes = qint64(256) << 20;

// The lines of a table's deck, each cut at 255 bytes. Only a regular file is
// read, and at most MaxDeckBytes of it: a device or a pipe named as a deck
// could be read forever. On failure returns false and sets error.
bool ReadDeckLines(const QString& fileName, QList<QByteArray>& lines, QString* error = nullptr);

// Rebuilds DeckConstants from the file; true when it then holds a list.
// The file is read as plain lines (encoded input forms are not decoded).
bool ReadDeckConstants(const QString& fileName);

// Replaces each "%d" of the template, first to last, by the next value.
QString FormatIntArgs(const QString& templ, const std::array<int32_t, 10>& values);

// Text routines of the reader.
QStringList SplitWords(const QString& text);
// The whole-number value of the n-th word (1-based): its leading digits,
// 0 when it has none or the text has fewer words.
int32_t WordAsInteger(const QString& text, int n);
const TConstantEntry* FindParInfo(const QString& name, const QList<TConstantEntry>& list);
void TrimLeadingBlanks(QString& text);
void UpperCaseInPlace(QString& text, int capacity);

}  // namespace kvl
