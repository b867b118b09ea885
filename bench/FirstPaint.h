// For the start-up benchmark: once a window's first paint is done, prints the
// monotonic clock in nanoseconds on standard output and ends the process.
#pragma once

class QWidget;

void ExitAfterFirstPaint(QWidget& window);
