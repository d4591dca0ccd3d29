#pragma once

// Start-up rules of the runner that need no window: its own directory, the
// flag of CNFGKV.KVL, the arguments, KORVAL.INI and the deck-name buffer.

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace kvl {
class NamedLock;
}

namespace korval {

inline const QString VersionText = QStringLiteral("15.3.00");
inline constexpr int DeckNameBufferSize = 160;

// The directory of the program (without a trailing "/"), taken from the
// program path in front of "/KORVAL.EXE", the name compared without regard
// to case; nothing when the program has another name. The returned text
// keeps the path's own case.
std::optional<QString> ProgramDirectory(const QString& programPath);

// The ShowStatus flag from CNFGKV.KVL in progDir: false only when the first
// character of line 2 is "N" or "n". Without the file, or when it cannot be
// read, the progress window is shown.
bool ReadShowStatus(const QString& progDir);

// AskAtEnd from the second argument: false when it contains "/N" in any case.
bool AskAtEndFromArgument(const QString& argument);

// The deck argument without surrounding double quotes.
QString UnquotedArgument(const QString& argument);

// DeckDir (no trailing "/", a root kept) and DeckExt (the first 4 characters
// of the extension, "." included; empty without one) of a deck path.
QString DeckDirectoryOf(const QString& deckPath);
QString DeckExtensionOf(const QString& deckPath);

// The file name the open dialog starts with.
QString OpenDialogFileName(const QString& deckDir, const QString& deckExt);
inline const QString OpenDialogFilter = QStringLiteral(
    "KORVAL15 File (*.D15)|*.D15|Standard File (*.DCK)|*.DCK|FORMIK File (*.KVD)|*.KVD|"
    "DORVIK File (*.DEK)|*.DEK|Encrypted File (*.KVX)|*.KVX|All files (*.*)|*.*");

// The deck's full path as the engine gets it: its bytes followed by zero
// bytes up to the end of the buffer. Nothing when the path and one zero byte
// do not fit; such a path is refused, never cut.
std::optional<QByteArray> DeckNameBytes(const QString& deckPath);

// InstanceNumber: 0 when the lock "KVLApp" is free, else the first n of
// 2..10 whose lock "KVLApp(" + n + ")" is free; -1 when all eleven names are
// held. The lock taken stays in the given holder, and only that one: a number
// is free again as soon as the runner holding it ends.
int GetInstanceNumber(kvl::NamedLock& holder);

// KORVAL.INI: five lines (deck directory, deck extension, the progress
// window's left and top, the maximised flag, the plotter's placement).
struct KorvalIni {
    QString deckDir;
    QString deckExt;
    int progressLeft = -1;
    int progressTop = -1;
    int maximised = 0;
    int plotLeft = -1;
    int plotTop = -1;
    int plotWidth = -1;
    int plotHeight = -1;
};

QString KorvalIniPath(const QString& progDir);

// A window's place from KORVAL.INI, or any other wish, made to stand on the
// screen: no larger than the screen (nor smaller than one pixel), moved in
// where it would stand partly or wholly outside. A damaged file then costs
// the window's place, never its memory or its visibility.
QRect KeptOnScreen(int left, int top, int width, int height, const QRect& screen);
// Reads the file; nothing when it does not exist. A line that is missing or
// holds no number leaves the default of its fields.
std::optional<KorvalIni> ReadKorvalIni(const QString& path, QString* error = nullptr);
QList<QByteArray> KorvalIniLines(const KorvalIni& ini);
bool WriteKorvalIni(const QString& path, const KorvalIni& ini, QString* error = nullptr);

}  // namespace korval
