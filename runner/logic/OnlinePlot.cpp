/*
 * Builds the online plotter's model from the engine's settings, values, labels and titles, and
 * keeps it across a run's frames. BuildPlotModel sizes each page's curves and each frame's points
 * from the settings. StoreValues and CarryLastPoint then fill one frame in memory at PointIdx.
 * WritePage and ReadPageBytes move that frame to and from a page file whose size both work out
 * from the same FramePoints and curve counts. FrameMemoryBytes and MemoryCanHold let a caller
 * refuse an oversized frame before building it, and the .PTI text is parsed, applied onto Visible
 * and PauseAt, and written back in a form the parser reads.
 */
#include "runner/logic/OnlinePlot.h"

#include "platform/ByteCodec.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QSysInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <sys/resource.h>
#include <unistd.h>

namespace korval {

// NaN gives 0 and results beyond int are held at its ends; nearbyint follows the current rounding
// mode, which by default rounds 2.5 to 2 and 3.5 to 4.
int RoundEven(long double v)
{
    if (std::isnan(v))
        return 0;
    const long double r = std::nearbyint(v);
    if (r >= static_cast<long double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= static_cast<long double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

int FrameCountFrom(double setting14, long double startTime, long double stopTime)
{
    int frames = RoundEven(setting14);
    // -1 asks for one frame per 720 units of run time: a run from 0 to 7200 gets 10 frames. Any
    // result below 1, from either branch, gives one frame.
    if (frames == -1)
        frames = RoundEven((stopTime - startTime) / 720.0L);
    return frames < 1 ? 1 : frames;
}

int FramePointsFor(int nSteps, int frameCount)
{
    if (frameCount < 1)
        frameCount = 1;
    const long long steps = nSteps - 1LL;
    // The result is the ceiling of (nSteps - 1) / frameCount, since the rounded quotient is at
    // most one short: 101 steps in 30 frames give 100 / 30 rounded to 3, then 3 * 30 = 90 < 100
    // makes it 4.
    long long points = RoundEven(static_cast<long double>(steps) / frameCount);
    if (points * frameCount < steps)
        ++points;
    // nSteps below 1 makes the quotient negative, which is held at 0 points.
    return points < 0 ? 0 : static_cast<int>(points);
}

QByteArray TrimmedTitle(const char* text, int size)
{
    QByteArray title(text, size);
    const int zero = title.indexOf('\0');
    if (zero >= 0)
        title.truncate(zero);
    // Blanks are taken off from the end back to the second character only.
    while (title.size() > 1 && title.endsWith(' '))
        title.chop(1);
    // Only an empty input, or one that starts with a zero byte, reaches this: the blank loop never
    // removes the first character.
    if (title.isEmpty())
        title = " ";
    return title;
}

int PlotModel::TotalCurves() const
{
    int total = 0;
    // Both axes' counts of every built page, so this is the record count that ReadPageBytes
    // multiplies by CurveBytes.
    for (int p = 1; p <= PageCount; ++p)
        total += Pages[p][1].Count + Pages[p][2].Count;
    return total;
}

// The point stored last becomes point 1 of every curve, so the next frame starts at the time where
// this one stopped; AdvanceFrame resets PointIdx after this.
void PlotModel::CarryLastPoint()
{
    for (int p = 1; p <= PageCount; ++p)
        for (int a = 1; a <= 2; ++a) {
            TAxisRec& ax = Pages[p][a];
            for (int i = 1; i <= ax.Count; ++i)
                ax.Data[i][1] = ax.Data[i][PointIdx];
        }
}

int CurveIndex(const PlotModel& model, int page, int a, int i)
{
    // Each page owns a block of 20 values, and its right-axis curves follow its left-axis curves
    // in that block: page 2 with 3 left curves, right curve 2, gives 20 + 3 + 1 = 24.
    return 20 * (page - 1) + (a - 1) * model.Pages[page][1].Count + (i - 1);
}

// PointIdx must lie within every curve's Data, which BuildPlotModel sizes to FramePoints + 3, and
// values must be laid out as CurveIndex reads them.
void PlotModel::StoreValues(const double* values)
{
    for (int p = 1; p <= PageCount; ++p)
        for (int a = 1; a <= 2; ++a) {
            TAxisRec& ax = Pages[p][a];
            for (int i = 1; i <= ax.Count; ++i)
                ax.Data[i][PointIdx] = values[CurveIndex(*this, p, a, i)];
        }
}

namespace {

int curveCount(double setting)
{
    const int count = RoundEven(setting);
    // A negative or NaN count gives 0 curves and one above 10 gives 10, so Data, Labels and
    // Visible indexes stay within their arrays.
    return count < 0 ? 0 : (count > MaxCurves ? MaxCurves : count);
}

}  // namespace

namespace {

int pageCountOf(const double* s)
{
    // Page 1 is always counted; settings 5 and 6 of each later page's block of 20 are its left and
    // right curve counts.
    int pages = 1;
    for (int p = 2; p <= MaxPages; ++p) {
        // A count, not the last page with curves: pages 1..PageCount are built.
        if (s[20 * (p - 1) + 5] > 0 || s[20 * (p - 1) + 6] > 0)
            ++pages;
    }
    return pages;
}

int frameCountOf(const EngineBuffers& engine)
{
    // A frame holds at least one step: more frames than steps would only be
    // empty page files to make, browse and delete.
    return std::min(FrameCountFrom(engine.settings[14], engine.startTime, engine.stopTime),
                    std::max(engine.nSteps, 1));
}

}  // namespace

quint64 FrameMemoryBytes(const EngineBuffers& engine)
{
    const double* s = engine.settings;
    quint64 curves = 0;
    for (int p = 1; p <= pageCountOf(s); ++p)
        for (int a = 1; a <= 2; ++a)
            curves += quint64(curveCount(s[20 * (p - 1) + a + 4]));
    // Counts as BuildPlotModel will, without building anything: each of FramePoints + 3 elements
    // takes a double per curve plus an int, so 2 curves with 4 frame points and a 4-byte int take
    // 7 * (2 * 8 + 4) = 140 bytes.
    const quint64 points = quint64(FramePointsFor(engine.nSteps, frameCountOf(engine))) + 3;
    return points * (curves * sizeof(double) + sizeof(int));
}

bool MemoryCanHold(quint64 bytes)
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Compared with the machine's whole memory, not its free memory; if sysconf cannot give either
    // figure, this test is skipped.
    if (pages > 0 && pageSize > 0 && bytes > quint64(pages) * quint64(pageSize))
        return false;
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        // Only soft limits count; a limit that getrlimit cannot read, or an unlimited one, refuses
        // nothing.
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
            && bytes > quint64(limit.rlim_cur))
            return false;
    }
    return true;
}

PlotModel BuildPlotModel(const EngineBuffers& engine)
{
    PlotModel m;
    const double* s = engine.settings;
    // Setting 16 at 1 or above makes the run ask at each frame end whether to continue.
    m.AskAtFrameEnd = s[16] >= 1;
    m.StepInFrame = 1;
    m.PageCount = pageCountOf(s);
    m.FrameCount = frameCountOf(engine);
    m.ViewFrame = 1;
    m.RunFrame = 1;
    m.CurPage = 1;
    m.PointIdx = 1;
    m.FramePoints = FramePointsFor(engine.nSteps, m.FrameCount);
    // Frames rounded up to whole steps may fill fewer frames than asked for
    // (101 steps in 30 frames of 4 steps fill 25): the run has only those.
    if (m.FramePoints > 0)
        m.FrameCount = std::max(1, std::min(m.FrameCount,
                                            int((engine.nSteps - 2LL) / m.FramePoints + 1)));
    for (int p = 1; p <= m.PageCount; ++p) {
        for (int a = 1; a <= 2; ++a) {
            TAxisRec& ax = m.Pages[p][a];
            ax.Count = curveCount(s[20 * (p - 1) + a + 4]);
            ax.Min = s[20 * (p - 1) + 2 * (a - 1) + 7];
            ax.Max = s[20 * (p - 1) + 2 * (a - 1) + 8];
            ax.Divisions = ax.ZoomDivisions = 5;
            for (int i = 1; i <= ax.Count; ++i) {
                const int idx = CurveIndex(m, p, a, i);
                // Index 0 is unused, points 1..FramePoints + 1 make up a frame, and one extra
                // element serves a frame left full at its end; point 1 starts as the value the
                // engine gave at initialisation.
                ax.Data[i].assign(m.FramePoints + 3, 0.0);
                ax.Data[i][1] = engine.values[idx];
                // Labels are 16 bytes per value index and titles 150 bytes per page (left, right,
                // page, 50 each); either may lack a zero byte.
                QByteArray label(engine.labels + 16 * idx, 16);
                const int zero = label.indexOf('\0');
                if (zero >= 0)
                    label.truncate(zero);
                ax.Labels[i] = label;
                ax.Visible[i] = true;
            }
        }
        TPageInfo& info = m.PageInfo[p];
        info.TimeMin = s[0];
        info.TimeMax = s[1];
        // Settings 0 and 1 bound the time axis and setting 15 gives its divisions, zoomed and
        // unzoomed alike at the start.
        info.Divisions = info.ZoomDivisions = RoundEven(s[15]);
        const char* titles = engine.titles + 150 * (p - 1);
        info.LeftTitle = TrimmedTitle(titles);
        info.RightTitle = TrimmedTitle(titles + 50);
        info.PageTitle = TrimmedTitle(titles + 100);
    }
    return m;
}

QString PageFileName(int frame, int instance)
{
    // Frame 3 of instance 7 gives D3_7.TMP; numbers carry no padding, which RemovePageFiles relies
    // on when it compares names.
    return QStringLiteral("D%1_%2.TMP").arg(frame).arg(instance);
}

void RemovePageFiles(int frameCount, int instance)
{
    const QString suffix = QStringLiteral("_%1.TMP").arg(instance);
    QDir dir = QDir::current();
    const QStringList names =
        dir.entryList({QStringLiteral("D*") + suffix}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        bool ok = false;
        const int frame = name.mid(1, name.size() - 1 - suffix.size()).toInt(&ok);
        // The wildcard can match names such as D03_7.TMP that toInt still reads as 3; comparing
        // with the built name leaves those, so only names this instance writes are removed.
        if (ok && frame >= 1 && frame <= frameCount && name == PageFileName(frame, instance))
            dir.remove(name);
    }
}

bool WritePage(QIODevice& device, const PlotModel& model)
{
    kvl::ByteWriter w;
    // PointIdx goes first as a 4-byte integer, so a frame read back resumes at the same point.
    w.writeInt32(model.PointIdx);
    if (device.write(w.data()) != w.data().size())
        return false;
    // A frame of a long run is megabytes: its arrays go out as they lie in
    // memory where the machine's byte order is the file's.
    for (int p = 1; p <= model.PageCount; ++p)
        for (int a = 1; a <= 2; ++a) {
            const TAxisRec& ax = model.Pages[p][a];
            for (int i = 1; i <= ax.Count; ++i) {
                // Every curve takes CurveBytes, points 1..FramePoints + 2 with element 0 left out;
                // both branches write exactly this many bytes, as ReadPageBytes' size check needs.
                const qsizetype size = qsizetype(model.FramePoints + 2) * 8;
                if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
                    if (device.write(reinterpret_cast<const char*>(ax.Data[i].data() + 1), size)
                        != size)
                        return false;
                } else {
                    // On other machines each value goes through ByteWriter one at a time instead
                    // of as one block.
                    kvl::ByteWriter values;
                    for (int k = 1; k <= model.FramePoints + 2; ++k)
                        values.writeDouble(ax.Data[i][k]);
                    if (device.write(values.data()) != size)
                        return false;
                }
            }
        }
    return true;
}

bool ReadPageBytes(const QByteArray& bytes, PlotModel& model, QString* error)
{
    // 3 curves with 4 frame points expect 4 + 3 * 48 = 148 bytes; the size alone ties a file to
    // this run's curve counts and FramePoints.
    const qsizetype expected =
        4 + qsizetype(model.TotalCurves()) * qsizetype(model.CurveBytes());
    kvl::ByteReader r(bytes);
    const int32_t pointIdx = r.readInt32();
    if (bytes.size() != expected || pointIdx < 1 || pointIdx > model.FramePoints + 2) {
        if (error)
            *error = QStringLiteral("The page file does not belong to this run: %1 bytes "
                                    "where %2 were expected, %3 points.")
                         .arg(bytes.size())
                         .arg(expected)
                         .arg(pointIdx);
        return false;
    }
    // Nothing in the model changes until both checks pass, so a refused file leaves the frame in
    // memory as it was.
    model.PointIdx = pointIdx;
    for (int p = 1; p <= model.PageCount; ++p)
        for (int a = 1; a <= 2; ++a) {
            TAxisRec& ax = model.Pages[p][a];
            for (int i = 1; i <= ax.Count; ++i)
                for (int k = 1; k <= model.FramePoints + 2; ++k)
                    ax.Data[i][k] = r.readDouble();
        }
    return true;
}

QString SettingsFileName(const QString& deckPath)
{
    // The path is cut to 255 characters first. The search runs from one before the last character
    // down to index 1, so a leading or final dot is never taken: runs/deck.dat gives
    // runs/deck.PTI, while deck. gives an empty name.
    const QString path = deckPath.left(255);
    // Only a "." of the file name counts: one in a directory name would put
    // the settings of a deck in another directory.
    for (int k = path.size() - 2; k >= 1; --k) {
        if (path[k] == QLatin1Char('/') || path[k] == QLatin1Char('\\'))
            break;
        if (path[k] == QLatin1Char('.'))
            return path.left(k) + QStringLiteral(".PTI");
    }
    return QString();
}

namespace {

bool parseNumber(const QByteArray& token, double& out)
{
    const char* first = token.constData();
    const char* last = first + token.size();
    // from_chars refuses a leading +, so one is skipped; the whole token must be consumed.
    if (first != last && *first == '+')
        ++first;
    const auto [ptr, ec] = std::from_chars(first, last, out);
    // "inf" and "nan" read as numbers here but are none to the file.
    return ec == std::errc() && ptr == last && std::isfinite(out);
}

bool parseLine(const QByteArray& line, QList<double>& numbers)
{
    numbers.clear();
    // simplified turns tabs and runs of blanks into single blanks. A blank line gives one empty
    // token and so no numbers, which still counts as read.
    for (const QByteArray& token : line.simplified().split(' ')) {
        if (token.isEmpty())
            continue;
        double v;
        if (!parseNumber(token, v))
            return false;
        numbers.append(v);
    }
    return true;
}

}  // namespace

bool ParsePlotSettings(const QByteArray& text, PlotSettingsFile& out, QString* error)
{
    const QList<QByteArray> lines = kvl::splitLines(text);
    auto fail = [&](int line) {
        if (error)
            *error = QStringLiteral("The plot settings file cannot be read: line %1 does not "
                                    "hold the numbers expected.")
                         .arg(line);
        return false;
    };
    QList<double> numbers;
    if (lines.isEmpty() || !parseLine(lines[0], numbers) || numbers.size() < 2)
        return fail(1);
    const int pages = RoundEven(numbers[0]);
    const int flags = RoundEven(numbers[1]);
    if (pages < 0 || flags < 0 || pages > 1000 || flags > 1000)
        return fail(1);
    out.pages = pages;
    out.flags = flags;
    // Three or four numbers fail; five or more carry the display choices, and numbers past the
    // fifth are ignored (PlotSettingsText writes 12).
    if (numbers.size() > 2) {
        if (numbers.size() < 5)
            return fail(1);
        out.hasDisplay = true;
        out.background = RoundEven(numbers[2]);
        out.tabIndex = RoundEven(numbers[3]);
        out.lineWidth = RoundEven(numbers[4]);
    }
    int lineNo = 1;
    // Two lines per page, left axis then right, each with at least flags numbers; flags beyond the
    // model's pages or curves are checked but dropped, and only a rounded 1 makes a curve visible.
    for (int p = 1; p <= pages; ++p)
        for (int a = 1; a <= 2; ++a) {
            if (lineNo >= lines.size() || !parseLine(lines[lineNo], numbers)
                || numbers.size() < flags)
                return fail(lineNo + 1);
            if (p <= MaxPages)
                for (int j = 1; j <= flags && j <= MaxCurves; ++j)
                    out.visible[p][a][j] = RoundEven(numbers[j - 1]) == 1;
            ++lineNo;
        }
    out.pauseAt = NoPauseTime;
    // The line after the flag lines is optional: missing or blank keeps NoPauseTime, otherwise its
    // first number is the pause time and any others are ignored.
    if (lineNo < lines.size() && !lines[lineNo].trimmed().isEmpty()) {
        if (!parseLine(lines[lineNo], numbers) || numbers.isEmpty())
            return fail(lineNo + 1);
        out.pauseAt = numbers[0];
    }
    return true;
}

void ApplyPlotSettings(const PlotSettingsFile& settings, PlotModel& model)
{
    // Bounded by both the file's counts and the model's, so flags the file lacks keep their
    // values; PauseAt is always taken, and a file without a pause line resets it to NoPauseTime.
    for (int p = 1; p <= std::min(settings.pages, MaxPages); ++p)
        for (int a = 1; a <= 2; ++a)
            for (int j = 1; j <= std::min(settings.flags, MaxCurves); ++j)
                model.Pages[p][a].Visible[j] = settings.visible[p][a][j];
    model.PauseAt = settings.pauseAt;
}

QByteArray PauseAtText(double value)
{
    // Only a finite time is written: the file could not be read back else.
    if (!std::isfinite(value))
        value = NoPauseTime;
    char buf[64];
    // Scientific with 14 fractional digits: -999 gives -9.99000000000000e+02, which becomes
    // -9.99000000000000E+0002 once the exponent's digits are padded to four.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                                   14);
    QByteArray text(buf, int(res.ptr - buf));
    const int e = text.indexOf('e');
    QByteArray mantissa = text.left(e);
    const char sign = text[e + 1];
    QByteArray digits = text.mid(e + 2);
    while (digits.size() < 4)
        digits.prepend('0');
    // A non-negative value gets a blank in place of the sign, so 1.5 gives "
    // 1.50000000000000E+0000" and every finite value keeps 23 characters.
    if (!mantissa.startsWith('-'))
        mantissa.prepend(' ');
    return mantissa + 'E' + sign + digits;
}

QByteArray PlotSettingsText(const PlotModel& model, const PlotDisplay& display)
{
    QList<QByteArray> lines;
    QByteArray first = "5 10 ";
    first += display.blackBackground ? "1 " : "0 ";
    first += QByteArray::number(display.tabIndex) + ' ';
    first += display.thickLines ? "1 " : "0 ";
    for (int i = 0; i < 7; ++i)
        first += "0 ";
    lines.append(first);
    for (int p = 1; p <= MaxPages; ++p)
        for (int a = 1; a <= 2; ++a) {
            QByteArray line;
            for (int j = 1; j <= MaxCurves; ++j)
                line += model.Pages[p][a].Visible[j] ? "1 " : "0 ";
            lines.append(line);
        }
    // The pause line ends in a blank like the lines above it.
    lines.append(PauseAtText(model.PauseAt) + ' ');
    return kvl::joinLines(lines);
}

}  // namespace korval
