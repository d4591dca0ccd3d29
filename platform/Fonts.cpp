#include "platform/Fonts.h"

#include <array>

namespace kvl {
namespace {

struct FaceEntry {
    const char* face;
    const char* installed;
};

// Liberation (fonts-liberation) has the metrics of the Windows core
// faces; Standard Symbols PS (fonts-urw-base35) has the Symbol font's
// layout, a Greek letter where the Windows font has one.
constexpr const char* kFixed = "Liberation Mono";
constexpr const char* kSans = "Liberation Sans";
constexpr const char* kSerif = "Liberation Serif";
constexpr std::array<FaceEntry, 10> kFaces{{
    {"MS LineDraw", kFixed},
    {"Courier New", kFixed},
    {"Terminal", kFixed},
    {"System", kFixed},
    {"Arial", kSans},
    {"MS Sans Serif", kSans},
    {"Times New Roman", kSerif},
    {"Century Schoolbook", kSerif},
    {"Bookman Old Style", kSerif},
    {"Symbol", "Standard Symbols PS"},
}};

}  // namespace

QString InstalledFace(const QString& faceName)
{
    const QString name = faceName.trimmed();
    for (const FaceEntry& entry : kFaces) {
        if (name.compare(QLatin1String(entry.face), Qt::CaseInsensitive) == 0)
            return QLatin1String(entry.installed);
    }
    return faceName;
}

QFont FaceFont(const QString& faceName, int pointSize)
{
    QFont font(InstalledFace(faceName));
    if (pointSize > 0)
        font.setPointSize(pointSize);
    if (font.family() == QLatin1String(kFixed)) {
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
    }
    return font;
}

}  // namespace kvl
