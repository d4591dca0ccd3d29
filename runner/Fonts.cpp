/*
 * Works out label point sizes from the primary screen's logical dots per inch.
 */
#include "runner/Fonts.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace korval {

void setPixelStableFonts(QLabel* headline, QLabel* version)
{
    // Clamped to 1 against division by zero; at 96 dpi the headline gets 12 points and the version
    // 7.
    const int dpi = qMax(1, int(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
    QFont big = headline->font();
    big.setPointSize(qMax(1, 1152 / dpi));
    big.setBold(true);
    headline->setFont(big);
    QFont small = version->font();
    small.setPointSize(qMax(1, 672 / dpi));
    version->setFont(small);
}

}  // namespace korval
