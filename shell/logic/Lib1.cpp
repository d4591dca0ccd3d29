#include "shell/logic/Lib1.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

namespace kvl {

// ---------------------------------------------------------------- messages

Button ShowKindMessage(const QString& text, int kind, bool beep)
{
    if (beep)
        ErrorBeep();
    MessageRequest request;
    request.text = text;
    switch (kind) {
    case mkError:
    case mkErrorOk:
        request.caption = QStringLiteral("Error");
        request.type = MessageType::Error;
        request.buttons = Ok;
        request.defaultButton = Ok;
        break;
    case mkWarningOkCancel:
        request.caption = QStringLiteral("Warning");
        request.type = MessageType::Warning;
        request.buttons = Ok | Cancel;
        request.defaultButton = Ok;
        break;
    case mkWarningYesNo:
        request.caption = QStringLiteral("Warning");
        request.type = MessageType::Warning;
        request.buttons = Yes | No;
        request.defaultButton = Yes;
        break;
    case mkWarningYesNoCancel:
        request.caption = QStringLiteral("Warning");
        request.type = MessageType::Warning;
        request.buttons = Yes | No | Cancel;
        request.defaultButton = Yes;
        break;
    case mkInformation:
    default:
        // Kinds outside the table have no buttons of their own; the plain
        // information box is the harmless choice.
        request.caption = QStringLiteral("Information");
        request.type = MessageType::Information;
        request.buttons = Ok;
        request.defaultButton = Ok;
        break;
    }
    return dialogs().message(request);
}

void ErrorBeep()
{
    dialogs().beep(25);
}

QString ErrorNumberText(int n)
{
    return QStringLiteral("Error #") + QString::number(n);
}

// ---------------------------------------------------------------- numbers

namespace {

// The platform's real-number text carries at most 18 significant digits.
constexpr int MaxSignificant = 18;

bool isInfWord(long double x)
{
    // Callers hold the marker value both as an extended and as a double.
    const long double a = std::fabs(x);
    return a == 1e99L || a == static_cast<long double>(1e99);
}

// Decimal digits of a >= 0 (finite): the digits without leading zeros and the
// decimal exponent of the first one, exact to far more places than any
// rounding below needs.
struct Decimal {
    std::string digits;  // empty for zero
    int exponent = 0;    // value = 0.d1d2d3... * 10^(exponent + 1)
};

Decimal toDecimal(long double a)
{
    Decimal d;
    if (a == 0)
        return d;
    char buf[96];
    const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 40);
    const std::string s(buf, res.ptr);
    const auto ePos = s.find('e');
    for (size_t i = 0; i < ePos; ++i)
        if (s[i] >= '0' && s[i] <= '9')
            d.digits.push_back(s[i]);
    d.exponent = std::stoi(s.substr(ePos + 1));
    return d;
}

// Keeps `keep` digits of d (keep may be 0 or negative), rounding halves away
// from zero; a carry may add a digit in front and raise the exponent.
void roundDigits(Decimal& d, int keep)
{
    if (d.digits.empty())
        return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    if (keep >= int(d.digits.size()))
        return;
    const bool up = d.digits[size_t(keep)] >= '5';
    d.digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[size_t(i)] == '9') {
            d.digits[size_t(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[size_t(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

char digitAt(const Decimal& d, int index)
{
    return index >= 0 && index < int(d.digits.size()) ? d.digits[size_t(index)] : '0';
}

QString fixedText(long double x, int decimals)
{
    decimals = std::max(decimals, 0);
    Decimal d = toDecimal(std::fabs(x));
    // Digit i stands for 10^(exponent - i); keep those down to 10^-decimals.
    roundDigits(d, std::min(MaxSignificant, d.exponent + 1 + decimals));
    std::string out;
    if (x < 0 && !d.digits.empty())
        out.push_back('-');
    if (d.digits.empty() || d.exponent < 0) {
        out.push_back('0');
    } else {
        for (int i = 0; i <= d.exponent; ++i)
            out.push_back(digitAt(d, i));
    }
    if (decimals > 0) {
        out.push_back('.');
        for (int k = 1; k <= decimals; ++k)
            out.push_back(d.digits.empty() ? '0' : digitAt(d, d.exponent + k));
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString exponentText(long double x, int decimals)
{
    const int shown = std::clamp(decimals + 1, 2, MaxSignificant);
    Decimal d = toDecimal(std::fabs(x));
    roundDigits(d, shown);
    std::string out;
    if (x < 0 && !d.digits.empty())
        out.push_back('-');
    out.push_back(digitAt(d, 0));
    out.push_back('.');
    for (int i = 1; i < shown; ++i)
        out.push_back(digitAt(d, i));
    const int e = d.digits.empty() ? 0 : d.exponent;
    out.push_back('E');
    out.push_back(e < 0 ? '-' : '+');
    std::string ex = std::to_string(std::abs(e));
    while (ex.size() < 4)
        ex.insert(ex.begin(), '0');
    // Shorten the four-digit exponent: up to two leading zeros go.
    for (int n = 0; n < 2 && ex.size() > 1 && ex[0] == '0'; ++n)
        ex.erase(ex.begin());
    out += ex;
    if (decimals <= 0) {
        // The point and the one decimal digit go; the digit is not rounded in.
        const auto ePos = out.find('E');
        out.erase(ePos - 2, 2);
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

}  // namespace

QString FormatReal(TRealFormat format, long double x)
{
    if (isInfWord(x))
        return x < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    if (std::isnan(x))
        return QStringLiteral("Nan");
    if (std::isinf(x))
        return x < 0 ? QStringLiteral("-Inf") : QStringLiteral("+Inf");
    return format.Fixed ? fixedText(x, format.Decimals) : exponentText(x, format.Decimals);
}

void ChooseRealFormat(TRealFormat& format, int digits, long double x)
{
    format.Fixed = true;
    format.Decimals = 1;
    if (x == 0)
        return;
    const long double a = std::fabs(x);
    if (a <= 1e-5L) {
        format.Fixed = false;
        format.Decimals = int16_t(digits - 1);
        return;
    }
    // 2.3025 rather than ln 10: numbers next to a power of ten may get one
    // decimal more or less, as users of these texts know them.
    const long double e = std::trunc(digits - std::log(a) / 2.3025L);
    if (e >= 0 && e <= digits) {
        format.Decimals = int16_t(e);
    } else if (a > PowerInt(digits, 10.0L)) {
        format.Decimals = 0;
    } else {
        format.Fixed = false;
        format.Decimals = int16_t(digits - 1);
    }
}

long double PowerInt(int n, long double x)
{
    long double r = 1;
    for (int i = 0; i < n; ++i)
        r *= x;
    for (int i = 0; i > n; --i)
        r /= x;
    return r;
}

long double DecimalLog(long double x)
{
    return std::log(x) / 2.3025851L;
}

namespace {

// The standard decimal conversion: leading blanks, an optional sign, digits
// with an optional "." and fraction, an optional exponent, nothing else.
// Returns 0 on success, else the 1-based position of the first bad character.
int convertReal(const QString& text, long double& x)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    const qsizetype start = i;
    auto isDigit = [&](qsizetype k) {
        return k < n && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9');
    };
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    int mantissaDigits = 0;
    while (isDigit(i)) {
        ++i;
        ++mantissaDigits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        if (!isDigit(i))
            return int(i + 1);
        while (isDigit(i)) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return int(i + 1);
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        if (!isDigit(i))
            return int(i + 1);
        while (isDigit(i))
            ++i;
    }
    if (i < n)
        return int(i + 1);

    QByteArray bytes = text.mid(start).toLatin1();
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    long double value = 0;
    const auto res = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (res.ec != std::errc() || !std::isfinite(value))
        return int(n);  // out of range: the whole text is at fault
    x = value;
    return 0;
}

}  // namespace

bool ParseReal(const QString& text, long double& x)
{
    long double v = 0;
    if (convertReal(text, v) != 0)
        return false;
    x = v;
    return true;
}

void ParseRealDot(const QString& text, long double& x, int& code)
{
    QString t = text;
    if (t.endsWith(QLatin1Char('.')))
        t += QLatin1Char('0');
    code = convertReal(t, x);
}

long double ParseRealInf(const QString& text, bool& ok)
{
    const QString upper = UpperCaseStr(text);
    if (upper == QLatin1String("INF")) {
        ok = true;
        return 1e99L;
    }
    if (upper == QLatin1String("-INF")) {
        ok = true;
        return -1e99L;
    }
    long double x = 0;
    ok = ParseReal(text, x);
    return x;
}

// ---------------------------------------------------------------- texts

QString UpperCaseStr(const QString& text)
{
    QString r = text;
    for (QChar& c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return r;
}

void TrimBlanks(QString& text, int capacity)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b] == QLatin1Char(' '))
        ++b;
    while (e > b && text[e - 1] == QLatin1Char(' '))
        --e;
    text = text.mid(b, e - b);
    if (capacity >= 0 && text.size() > capacity)
        text.truncate(capacity);
}

QString FontNameByIndex(int index)
{
    switch (index) {
    case 0: return QStringLiteral("Arial");
    case 2: return QStringLiteral("MS Sans Serif");
    case 3: return QStringLiteral("Terminal");
    case 4: return QStringLiteral("Times New Roman");
    default: return QStringLiteral("Courier New");
    }
}

// ---------------------------------------------------------------- colours

const char* const ColorNames[ColorCount] = {
    "BLACK", "RED",  "BLUE",   "GREEN", "GRAY",    "PURPLE", "AQUA",
    "YELLOW", "SILVER", "NAVY", "FUCHSIA", "LIME", "WHITE", "DEF",
};

const uint32_t ColorValues[ColorCount] = {
    0x000000, 0x0000FF, 0xFF0000, 0x008000, 0x808080, 0x800080, 0xFFFF00,
    0x00FFFF, 0xC0C0C0, 0x800000, 0xFF00FF, 0x00FF00, 0xFFFFFF, 0xFFFFFF,
};

namespace {

// A whole decimal number: blanks before it are allowed, nothing after it.
int strToInt(const QString& part)
{
    const auto fail = [&part]() {
        return ConversionError{QStringLiteral("'%1' is not a valid integer value").arg(part)};
    };
    qsizetype i = 0;
    while (i < part.size() && part[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == QLatin1Char('+') || part[i] == QLatin1Char('-'))) {
        negative = part[i] == QLatin1Char('-');
        ++i;
    }
    if (i == part.size())
        throw fail();
    int64_t value = 0;
    for (; i < part.size(); ++i) {
        const QChar c = part[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw fail();
        value = value * 10 + (c.unicode() - '0');
        if (value > int64_t(INT32_MAX) + 1)
            throw fail();
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        throw fail();
    return int(value);
}

// The text up to the delimiter, removed from rest with the delimiter; an
// absent delimiter leaves an empty part, which then fails the conversion.
QString takePart(QString& rest, QChar delimiter)
{
    const qsizetype p = rest.indexOf(delimiter);
    if (p < 0)
        return QString();
    const QString part = rest.left(p);
    rest.remove(0, p + 1);
    return part;
}

}  // namespace

bool ColorFromName(const QString& text, uint32_t& color)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b].unicode() <= 32)
        ++b;
    while (e > b && text[e - 1].unicode() <= 32)
        --e;
    const QString word = UpperCaseStr(text.mid(b, e - b));
    for (int i = 0; i < ColorCount; ++i) {
        if (word == QLatin1String(ColorNames[i])) {
            color = ColorValues[i];
            return true;
        }
    }
    return ParseRGBText(word, color);
}

bool ParseRGBText(const QString& text, uint32_t& color)
{
    if (!text.startsWith(QLatin1String("RGB(")))
        return false;
    QString rest = text.mid(4);
    const int r = strToInt(takePart(rest, QLatin1Char(',')));
    const int g = strToInt(takePart(rest, QLatin1Char(',')));
    const int b = strToInt(takePart(rest, QLatin1Char(')')));
    color = uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16);
    return true;
}

QColor ColorToQColor(uint32_t color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

uint32_t QColorToColor(const QColor& color)
{
    return uint32_t(color.red()) | (uint32_t(color.green()) << 8)
           | (uint32_t(color.blue()) << 16);
}

}  // namespace kvl
