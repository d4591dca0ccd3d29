#pragma once

// The one text search of the shell's text windows: a scan over a character
// buffer with the options that the find and replace dialogs report.

#include <QString>

#include <optional>

namespace kvl {

// Option bits, as the find dialog reports them; other bits are ignored.
inline constexpr int frDown = 0x1;          // search forwards
inline constexpr int frMatchCase = 0x20;    // compare letter case exactly
inline constexpr int frWholeWord = 0x800;   // match whole words only

// Word characters for whole-word search are the digits and the unaccented
// letters; everything else, "_" and accented letters included, separates.
bool IsWordChar(QChar c);

// The upper-case mapping of single-byte characters: a-z and the accented
// small letters of the Latin-1 range map to their capitals, so that
// comparisons without match case treat them alike.
QChar FoldCase(QChar c);

// Scans buffer for searchText from the selection: forwards from just after
// it, or backwards from just before it. Returns the position of the hit.
std::optional<qsizetype> ScanTextBuffer(const QString& buffer, qsizetype selStart,
                                        qsizetype selLength, const QString& searchText,
                                        int options);

}  // namespace kvl
