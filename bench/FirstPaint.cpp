/*
 * Watches a window for its first paint event, then queues a report that prints the time and ends
 * the process.
 */
#include "bench/FirstPaint.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

class TFirstPaintWatch : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // Queued, so that it runs once the window and its children are
            // painted and flushed.
            QMetaObject::invokeMethod(qApp, &Report, Qt::QueuedConnection);
        }
        // The event is passed on, so the window still paints.
        return QObject::eventFilter(watched, event);
    }

private:
    static void Report() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        // _Exit runs no destructors and need not flush streams, hence the fflush before it.
        std::_Exit(0);
    }

    bool seen_ = false;
};

}  // namespace

// The window owns the watch as its parent.
void ExitAfterFirstPaint(QWidget& window) { window.installEventFilter(new TFirstPaintWatch(&window)); }
