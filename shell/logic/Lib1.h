#pragma once

// Small routines that every unit of the shell uses: the common message box,
// the error beep, number formatting and parsing ("inf" for 1e99), upper-casing
// and trimming, the font name for a font index, and the colour words.

#include "platform/Dialogs.h"

#include <QString>

#include <cstdint>

namespace kvl {

// Message kinds of ShowKindMessage.
enum MessageKind : int {
    mkError = 0,          // error, OK
    mkInformation = 1,    // information, OK
    mkWarningOkCancel = 2,
    mkErrorOk = 4,        // the same as mkError
    mkWarningYesNo = 5,
    mkWarningYesNoCancel = 7,
};

// Beeps first when beep is true, then shows text in a modal box of the kind;
// returns the button that closed it.
Button ShowKindMessage(const QString& text, int kind, bool beep);
// The platform's message beep with the sound value 25.
void ErrorBeep();
// "Error #" + n.
QString ErrorNumberText(int n);

struct TRealFormat {
    bool Fixed = true;
    int16_t Decimals = 1;
    bool operator==(const TRealFormat&) const = default;
};

QString FormatReal(TRealFormat format, long double x);
void ChooseRealFormat(TRealFormat& format, int digits, long double x);
long double PowerInt(int n, long double x);
long double DecimalLog(long double x);

bool ParseReal(const QString& text, long double& x);
void ParseRealDot(const QString& text, long double& x, int& code);
long double ParseRealInf(const QString& text, bool& ok);

QString UpperCaseStr(const QString& text);
// Removes leading, then trailing blanks (character 32 only), then cuts the
// text to capacity characters.
void TrimBlanks(QString& text, int capacity = 255);
QString FontNameByIndex(int index);

// Colour words: platform colour numbers, red in the low byte.
inline constexpr int ColorCount = 14;
extern const char* const ColorNames[ColorCount];
extern const uint32_t ColorValues[ColorCount];
bool ColorFromName(const QString& text, uint32_t& color);
// Throws ConversionError on a text that begins with "RGB(" but is malformed.
bool ParseRGBText(const QString& text, uint32_t& color);
// A platform colour number as a QColor, and back.
QColor ColorToQColor(uint32_t color);
uint32_t QColorToColor(const QColor& color);

struct ConversionError {
    QString message;
};

}  // namespace kvl
