#pragma once

// The online plotter's model: up to five pages of two value axes with up to
// ten curves each, the time frames of a run, the frame in memory, the page
// files that keep the other frames, and the plot-settings file <deck>.PTI
// that keeps the user's display choices between runs.

#include "platform/MappedFile.h"

#include <QByteArray>
#include <QIODevice>
#include <QRect>
#include <QString>

#include <array>
#include <vector>

namespace korval {

inline constexpr int MaxPages = 5;
inline constexpr int MaxCurves = 10;
inline constexpr double NoPauseTime = -999;

// The values of one curve over a time frame: a long run's frames are
// megabytes.
using FrameValues = std::vector<double, kvl::PopulatedAllocator<double>>;

struct TAxisRec {
    double Min = 0;
    double Max = 0;
    double ZoomMin = 0;
    double ZoomMax = 0;
    int Divisions = 5;
    int ZoomDivisions = 5;
    int Count = 0;
    std::array<QRect, MaxCurves + 1> LegendRects{};  // 1-based
    std::array<bool, MaxCurves + 1> Visible{};       // 1-based
    std::array<QByteArray, MaxCurves + 1> Labels{};  // 1-based, 16 characters at most
    // 1-based: Data[i][k] is point k of curve i; element 0 is unused.
    std::array<FrameValues, MaxCurves + 1> Data{};
};

struct TPageInfo {
    double TimeMin = 0;
    double TimeMax = 0;
    int Divisions = 5;
    int ZoomDivisions = 5;
    QByteArray LeftTitle;
    QByteArray RightTitle;
    QByteArray PageTitle;
};

// What the engine gave after its initialising call.
struct EngineBuffers {
    const double* settings = nullptr;  // 1000
    const double* values = nullptr;    // 1000
    const char* labels = nullptr;      // 2000
    const char* titles = nullptr;      // 750
    int nSteps = 1;
    long double startTime = 0;
    long double stopTime = 0;
};

struct PlotModel {
    // Pages[p][a], p 1..5, a 1 left, 2 right; index 0 unused.
    std::array<std::array<TAxisRec, 3>, MaxPages + 1> Pages{};
    std::array<TPageInfo, MaxPages + 1> PageInfo{};
    int PageCount = 1;
    int CurPage = 1;
    int FrameCount = 1;
    int FramePoints = 0;
    int ViewFrame = 1;
    int RunFrame = 1;
    int PointIdx = 1;
    int StepInFrame = 1;
    bool AskAtFrameEnd = false;
    double PauseAt = NoPauseTime;
    // The zoom selection: points and times of the frame in memory that the
    // zoom window shows (with the axes' ZoomMin and ZoomMax).
    int ZoomFirstPoint = 1;
    int ZoomLastPoint = 1;
    double ZoomTimeMin = 0;
    double ZoomTimeMax = 0;

    // Curves of all built pages (the page file's record count).
    int TotalCurves() const;
    int CurveBytes() const { return (FramePoints + 2) * 8; }
    // Element 1 of every curve := element PointIdx; the frame restarts.
    void CarryLastPoint();
    // Stores the engine's current values as element PointIdx of every curve.
    void StoreValues(const double* values);
};

// Whole number nearest to v, ties to even, held within int's range.
int RoundEven(long double v);

// Frames of a run: setting 14 rounded; -1 means one per 720 hours; below 1
// gives 1.
int FrameCountFrom(double setting14, long double startTime, long double stopTime);
// Steps per frame, so that the frames hold at least all steps after the first.
int FramePointsFor(int nSteps, int frameCount);

// A 50-character title without its trailing blanks; the first character is
// always kept, so a title of blanks is one blank. Stops at a zero byte.
QByteArray TrimmedTitle(const char* text, int size = 50);

// The bytes that the frame in memory takes for the run the engine's buffers
// describe: every curve's values and the points' x coordinates.
quint64 FrameMemoryBytes(const EngineBuffers& engine);
// Whether this process can hold that many bytes more: within the machine's
// memory and the process's address-space limit. A frame beyond them is
// refused before it is asked for, since the pages are touched at once.
bool MemoryCanHold(quint64 bytes);

// Builds pages, axes, curves, labels, titles and frames from the engine's
// buffers. Curve counts outside 0..10 are held within that range.
PlotModel BuildPlotModel(const EngineBuffers& engine);

// The value index of curve i on axis a of page p (Part of the engine's
// exchange contract).
int CurveIndex(const PlotModel& model, int page, int a, int i);

// "D" + frame + "_" + instance + ".TMP".
QString PageFileName(int frame, int instance);
// Deletes the page files of frames 1..frameCount of this instance in the
// working directory: those that exist, found by one look at the directory
// rather than one try per frame.
void RemovePageFiles(int frameCount, int instance);

// Writes the frame in memory as the page file holds it: PointIdx, then
// every curve's FramePoints + 2 doubles; false when a write fails.
bool WritePage(QIODevice& device, const PlotModel& model);
// Reads a page file's bytes into the model; a file whose size or PointIdx
// does not fit this run's model is refused (error set, model unchanged).
bool ReadPageBytes(const QByteArray& bytes, PlotModel& model, QString* error);

// The .PTI name: the deck path up to its last "." searched from the
// second-to-last character back to the second, within the file name;
// empty when there is none.
QString SettingsFileName(const QString& deckPath);

// Display choices kept in the .PTI file beside the model's Visible flags and
// PauseAt.
struct PlotDisplay {
    bool blackBackground = true;
    int tabIndex = 0;
    bool thickLines = false;
};

// What a .PTI file held. Fields that it lacked stay unset.
struct PlotSettingsFile {
    bool hasDisplay = false;
    int background = 1;
    int tabIndex = 0;
    int lineWidth = 0;
    // The page and flag counts of line 1: the flags that the file holds.
    int pages = 0;
    int flags = 0;
    // visible[p][a][j]: p 1..5, a 1..2, j 1..10 (flags beyond the model dropped)
    bool visible[MaxPages + 1][3][MaxCurves + 1] = {};
    double pauseAt = NoPauseTime;
};

// Parses the text of a .PTI file; false with error for a file whose counts
// or numbers cannot be read.
bool ParsePlotSettings(const QByteArray& text, PlotSettingsFile& out, QString* error);
// The Visible flags and the pause time of a read file into the model. Flags
// that the file does not hold (fewer pages or curves than the model) keep
// what they were.
void ApplyPlotSettings(const PlotSettingsFile& settings, PlotModel& model);
// The text of a .PTI file for the model and display.
QByteArray PlotSettingsText(const PlotModel& model, const PlotDisplay& display);
// PauseAt as the file writes it: 23 characters, "-9.99000000000000E+0002".
QByteArray PauseAtText(double value);

}  // namespace korval
