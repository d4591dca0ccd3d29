#pragma once

// The two settings files of the shell: the binary KVLSHELL.DFT, read and
// written field by field at fixed offsets, and the text file CNFGKV.KVL whose
// lines 2 to 8 carry the run flags that the shell and the runner share.

#include "shell/logic/Globals.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace kvl {

// ---------------------------------------------------------------- KVLSHELL.DFT

inline constexpr int DftShortString = 255;       // a short string takes 256 bytes
inline constexpr int DftOptionsOffset = 0;
inline constexpr int DftOptionsSize = 20;
inline constexpr int DftCommandsOffset = 20;
inline constexpr int DftCommandsSize = 9 * 256;
inline constexpr int DftDirectoriesOffset = 2324;
inline constexpr int DftDirectoriesSize = 3128;
inline constexpr int DftSize = 5452;             // as written; a tail may follow
inline constexpr char LinkGlyphSeparator = '\x01';

// Everything KVLSHELL.DFT holds, plus the glyph files split off the links.
struct TDftSettings {
    TOptionSettings Options;
    std::array<QString, 9> Commands;
    TDirectorySettings Directories;
    std::array<QString, 5> LinkGlyphs;
};

// The settings variables as one value, and back.
TDftSettings currentDftSettings();
void applyDftSettings(const TDftSettings& settings);

enum class DftReadStatus {
    Complete,   // the three blocks, and the tail when there is one
    Short,      // the file ended early: what it did not hold kept its value
    Oversized,  // bytes after the end of the tail were ignored
};

// Reads bytes over settings. The link applications, glyphs and reserved
// groups are reset before the directory block is read; a block the file does
// not fully hold keeps the previous values of the bytes it lacks. A link
// entry "app<1>glyph" keeps its glyph only when glyphExists(glyph) is true.
DftReadStatus decodeDft(const QByteArray& bytes, TDftSettings& settings,
                        const std::function<bool(const QString&)>& glyphExists);

// The 5452 bytes that Store writes (LinkCount written as 5, the reserved byte
// at 12 as 1). False, with badText set, when a text holds a character that
// Latin-1 cannot store.
bool encodeDft(const TDftSettings& settings, QByteArray& out, QString* badText = nullptr);

// Splits a stored link entry at its first character 1.
void splitLinkEntry(const QString& entry, QString& app, QString& glyph);

enum class DftLoadResult { Loaded, Missing, Unreadable, Short, Oversized };

// Reads the file (through the resolver) into settings; error tells why it
// could not be read.
DftLoadResult loadDftFile(const QString& path, TDftSettings& settings,
                          QString* error = nullptr);
// Writes the file atomically; false with error set when it could not be
// written (the old file is then whole).
bool saveDftFile(const QString& path, const TDftSettings& settings, QString* error = nullptr);

// ---------------------------------------------------------------- CNFGKV.KVL

inline constexpr int CnfgFlagCount = 7;   // lines 2 to 8
using CnfgFlags = std::array<bool, CnfgFlagCount>;

// Lines 2 to 8: a flag is set when the line begins with "Y" or "y".
CnfgFlags cnfgFlagsFromLines(const QList<QByteArray>& lines);
// The new file: exactly eight lines, each cut at 255 bytes; line 1 as it was,
// lines 2 to 8 with their first byte replaced by "Y" or "N" (an empty or
// missing line stays empty), later lines dropped.
QList<QByteArray> rewriteCnfgLines(const QList<QByteArray>& lines, const CnfgFlags& flags);

// Reads the flags of the file at path; false with error when it cannot.
bool readCnfgFlags(const QString& path, CnfgFlags& flags, QString* error = nullptr);

enum class CnfgRewriteResult { Written, Missing, Failed };

// Keeps the file of directory dir as CNFGKV.BAK (a copy, so CNFGKV.KVL is
// never missing) and writes CNFGKV.KVL anew with the flags. Nothing is
// written when the file is missing; error names the file of the step that
// failed and tells why.
CnfgRewriteResult rewriteCnfgFile(const QString& dir, const CnfgFlags& flags,
                                  QString* error = nullptr);

// ---------------------------------------------------------------- KVLSHELL.FNL

// KVLSHELL.FNL holds one full path per line, oldest first. A line is either
// plain, one Latin-1 character per byte, as the file always held names, or,
// for a name that Latin-1 cannot hold (characters beyond it, or bytes of a
// file name that are not UTF-8), "utf8:" followed by the name's own bytes on
// disk (UTF-8, with any byte that is not part of a valid sequence as it is).
// A name that itself begins with "utf8:" is written in the second form too,
// so each line reads back as the name that was written. Old files, all
// plain, read as before: on the Windows platform no path begins "utf8:".
inline constexpr char RecentListEscape[] = "utf8:";

// The entries of the file's lines; empty lines are no entries.
QStringList decodeRecentFileLines(const QList<QByteArray>& lines);
// The lines for the entries. A name holding a line feed cannot be one line
// of the file and is left out, as is an empty name.
QList<QByteArray> encodeRecentFileList(const QStringList& names);

// Reads the file's entries (through the resolver: KVLSHELL.FNL is named by
// rule); false with error when it cannot be read.
bool loadRecentFileList(const QString& path, QStringList& names, QString* error = nullptr);
// Writes the file atomically (an existing file of other letters is
// replaced); false with error when it could not be written.
bool saveRecentFileList(const QString& path, const QStringList& names,
                        QString* error = nullptr);

}  // namespace kvl
