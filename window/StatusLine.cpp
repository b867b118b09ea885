#include "window/StatusLine.h"

void TStatusLine::SetStatusText(const QString& text) {
    text_ = text;
    if (shownPending_) return;
    shownPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            shownPending_ = false;
            setText(text_);
        },
        Qt::QueuedConnection);
}
