#pragma once

// The blank pixels between labels drawn side by side on the recording
// canvas, for the tests of the time axes' labels.

#include "tests/support/PlotRecordingCanvas.h"

#include <QList>

namespace korval {

// From the left: the pixels between the end of each label and the start of
// the next one.
inline QList<int> GapsBetween(const QList<RecordingCanvas::Op>& labels)
{
    QList<int> gaps;
    for (int i = 1; i < labels.size(); ++i)
        gaps.append(labels[i].x1
                    - (labels[i - 1].x1
                       + RecordingCanvas::CharWidth * int(labels[i - 1].text.size())));
    return gaps;
}

}  // namespace korval
