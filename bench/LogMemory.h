// The log's memory and time as it grows: lines appended to the unfolded log
// of a window, measured at a few line counts.
#pragma once

#include <vector>

struct TLogPoint {
    int Lines = 0;
    long Characters = 0;        // in all lines so far
    long GrowthBytes = 0;       // resident memory gained since the first line
    double SecondsPerLine = 0;  // over the lines added since the previous point
};

// Needs a QApplication.
std::vector<TLogPoint> MeasureLog(const std::vector<int>& lineCounts);
