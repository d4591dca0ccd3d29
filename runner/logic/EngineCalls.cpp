/*
 * Drives an external engine routine and builds the texts shown for its answers. EngineSession owns
 * the exchange buffers: InitEngine allocates them and makes the status-0 call, Step makes status-1
 * calls, and Finish makes the final status-(-1) call, all through Call. Call clears the vector
 * registers' upper halves and, on a non-zero answer, asks the reason routine for a text. The free
 * functions count the steps, space out gauge updates, and turn error numbers into texts from
 * err.txt.
 */
#include "runner/logic/EngineCalls.h"

#include "platform/PathResolver.h"
#include "platform/TextFile.h"

#include <climits>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace korval {

namespace {

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void zeroUpperHalves()
{
    _mm256_zeroupper();
}
#endif

}  // namespace

void ClearUpperVectorHalves()
{
#if defined(__x86_64__) || defined(__i386__)
    // Static, so the processor is queried once per process.
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        zeroUpperHalves();
#endif
}

std::optional<int> ComputeNSteps(long double start, long double stop, long double step,
                                 StepCountFault* fault)
{
    auto refuse = [&](StepCountFault why) -> std::optional<int> {
        if (fault)
            *fault = why;
        return std::nullopt;
    };
    // Refused before dividing, so a zero step never reaches the division.
    if (step <= 0)
        return refuse(StepCountFault::StepNotPositive);
    // For example, start 0, stop 10 and step 0.3 give 33.33, then 33, then 34 steps. Under the
    // default rounding mode, a quotient of 2.5 rounds to 2.
    const long double steps = std::nearbyint((stop - start) / step);
    // Stopping at INT_MAX keeps the + 1 below from overflowing.
    if (!std::isfinite(steps) || steps >= (long double)INT_MAX || steps < (long double)INT_MIN)
        return refuse(StepCountFault::NoValidCount);
    if (steps < 0)
        return refuse(StepCountFault::StopBeforeStart);
    if (fault)
        *fault = StepCountFault::None;
    return int(steps) + 1;
}

int ProgressPercent(int counter, int nSteps)
{
    // In whole numbers: it is worked out after every step.
    if (nSteps <= 0)
        return int(std::nearbyint(100.0L * counter / nSteps)) - 1;
    // Rounds half to even in integers. Counter 1 of 8 gives 12 rem 4, and the tie with an even q
    // stays 12, giving 11; counter 3 of 8 gives 37 rem 4, and the tie with an odd q becomes 38,
    // giving 37.
    const long long scaled = 100LL * counter;
    long long q = scaled / nSteps;
    const long long twice = 2 * (scaled % nSteps);
    if (twice > nSteps || (twice == nSteps && q % 2 != 0))
        ++q;
    return int(q) - 1;
}

int NextPercentCounter(int counter, int nSteps)
{
    // Counter after the last step.
    const int last = nSteps + 1;
    const int percent = ProgressPercent(counter, nSteps);
    if (nSteps <= 0 || counter >= last || ProgressPercent(last, nSteps) <= percent)
        return last + 1;
    // The percentage never falls as the counter grows: search for the step.
    int below = counter;  // percentage not above
    int above = last;     // percentage above
    // The loop keeps percent(below) <= percent < percent(above). For example, with nSteps 8 and
    // counter 1 (11%), it ends at 2 (24%).
    while (above - below > 1) {
        const int middle = below + (above - below) / 2;
        if (ProgressPercent(middle, nSteps) > percent)
            above = middle;
        else
            below = middle;
    }
    return above;
}

int32_t EngineSession::Call(int32_t status)
{
    int32_t engineStatus = status;
    ClearUpperVectorHalves();
    Routine_(&engineStatus, Settings_.get(), Values_.get(), Labels_.get(), Titles_.get(),
             DeckName_);
    // Cleared on every call, so the reason describes only the latest answer.
    LastReason_.clear();
    if (engineStatus != 0 && ReasonRoutine_) {
        char reason[1024] = {};
        ReasonRoutine_(reason, int32_t(sizeof reason));
        // Forces a terminator even if the routine fills all 1024 bytes.
        reason[sizeof reason - 1] = '\0';
        // A file name in its own bytes, which need not be UTF-8.
        LastReason_ = kvl::decodeFileName(QByteArray(reason));
    }
    return engineStatus;
}

int32_t EngineSession::InitEngine()
{
    // A new InitEngine replaces the buffers, so earlier pointers from the accessors become
    // invalid; the array form of make_unique zero-fills them.
    Labels_ = std::make_unique<char[]>(CurveLabelsSize);
    Titles_ = std::make_unique<char[]>(PlotTitlesSize);
    Settings_ = std::make_unique<double[]>(EngineSettingsSize);
    Values_ = std::make_unique<double[]>(EngineValuesSize);
    const int32_t status = Call(0);
    Open_ = status == 0;
    if (status != 0)
        return status;
    const double* s = Settings_.get();
    StartTime = s[0];
    StopTime = s[1];
    TimeStep = s[2];
    SimTime = StartTime;
    const auto steps = ComputeNSteps(StartTime, StopTime, TimeStep, &NStepsFault);
    // When no count is possible, NSteps is 0 and NStepsFault tells why.
    NSteps = steps.value_or(0);
    Finished = false;
    OnlinePlot = s[5] + s[6] >= 1 && s[18] >= 0;
    return status;
}

int32_t EngineSession::Step()
{
    const int32_t status = Call(1);
    // No call follows an error answer.
    if (status != 0)
        Open_ = false;
    return status;
}

int32_t EngineSession::Finish()
{
    // Cleared first, so even an error answer to the final call leaves nothing awaiting Finish.
    Open_ = false;
    return Call(-1);
}

void EngineSession::FreeEngineArrays()
{
    Labels_.reset();
    Titles_.reset();
    Settings_.reset();
    Values_.reset();
}

QString ErrorTextsPath(const QString& progDir)
{
    const QString here = QStringLiteral("err.txt");
    // A working-directory err.txt takes precedence; with no program directory the relative name is
    // used as is.
    if (kvl::isFile(here) || progDir.isEmpty())
        return here;
    return progDir + QStringLiteral("/err.txt");
}

QString EngineErrorText(int n, const QString& errFilePath, QString* readError)
{
    if (!kvl::isFile(errFilePath))
        return QStringLiteral("error ") + QString::number(n);
    QList<QByteArray> lines;
    if (!kvl::readShortStringLines(errFilePath, lines, readError))
        return QStringLiteral("error ") + QString::number(n);
    const QByteArray key = "error" + QByteArray::number(n);
    qsizetype k = 0;
    while (k < lines.size() && !lines[k].contains(key))
        ++k;
    // The empty result makes EngineErrorBoxFor fall back to its generic deck message.
    if (k == lines.size())
        return QString();
    const QByteArray& keyLine = lines[k];
    const qsizetype brace = keyLine.indexOf('}');
    // A key line without "}" gives no text start: its text is left empty.
    QByteArray text = brace < 0 ? QByteArray() : keyLine.mid(brace + 2);
    // The line after the key line is not part of the text.
    qsizetype next = k + 2;
    if (!keyLine.contains(":error")) {
        // A text runs on up to the line that holds ":error"; the box keeps it
        // to a sensible length.
        constexpr qsizetype MaxTextLength = 1000;
        // The line holding ":error" is itself appended before the loop stops.
        for (; next < lines.size(); ++next) {
            text += lines[next];
            if (lines[next].contains(":error") || text.size() >= MaxTextLength)
                break;
        }
        text.truncate(MaxTextLength);
    }
    return kvl::fromLatin1Bytes(text);
}

EngineErrorBox EngineErrorBoxFor(int32_t status, const QString& errorText, const QString& reason)
{
    EngineErrorBox box;
    // For example, status 7 uses its text, 1001 reads as one error, and 1004 reads as "4 errors".
    // An empty text plus "." has size 1, so it takes the generic sentence.
    if (status <= 1000) {
        box.caption = QStringLiteral("KORVAL ERROR # ") + QString::number(status);
        box.text = errorText + QLatin1Char('.');
        if (box.text.size() < 2)
            box.text = QStringLiteral("Error was found in the deck.");
    } else if (status == 1001) {
        box.caption = QStringLiteral("KORVAL ERRORS");
        box.text = QStringLiteral("One error was found in the deck.");
    } else {
        box.caption = QStringLiteral("KORVAL ERRORS");
        box.text = QString::number(status - 1000)
                   + QStringLiteral(" errors were found in the deck.");
    }
    if (!reason.isEmpty())
        box.text += QLatin1Char('\r') + reason;
    box.text += QStringLiteral("\rCheck the listing file for more information!");
    return box;
}

}  // namespace korval
