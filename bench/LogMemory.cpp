/*
 * Appends lines to the log of one shown window and, at each requested count, lets Qt catch up
 * before noting the time per line and the growth of resident memory over a baseline.
 */
#include "bench/LogMemory.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <fstream>

#include "window/TForm1.h"

namespace {

long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

}  // namespace

std::vector<TLogPoint> MeasureLog(const std::vector<int>& lineCounts) {
    TForm1 form;
    form.show();
    form.LabelLogClick();
    QCoreApplication::processEvents();
    // Lines as long as a batch's saved lines.
    const QString prefix = QStringLiteral("/tmp/palette-flags-bench-XXXXXX/window/");
    // Taken once the window is up and its log unfolded, so that their own memory is not counted as
    // growth.
    const long before = ResidentBytes();
    std::vector<TLogPoint> points;
    int lines = 0;
    long characters = 0;
    for (const int count : lineCounts) {
        const auto t0 = std::chrono::steady_clock::now();
        for (; lines < count; ++lines) {
            const QString line =
                prefix + QString::number(lines % 100000).rightJustified(5, u'0') + QStringLiteral(".pal: File Saved.");
            characters += line.size();
            form.ReportStatus(line);
        }
        QCoreApplication::processEvents();  // the view shows the new lines
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
        // The time is shared among the new lines alone: counts of 100,000 and 1,000,000 divide by
        // 100,000 and then by 900,000. As a divisor it needs counts that rise strictly from above
        // 0.
        const int added = count - (points.empty() ? 0 : points.back().Lines);
        points.push_back({count, characters, ResidentBytes() - before, took.count() / added});
    }
    return points;
}
