/*
 * Merges a burst of messages into one queued update of the edit.
 */
#include "window/StatusLine.h"

void TStatusLine::SetStatusText(const QString& text) {
    text_ = text;
    if (shownPending_) return;
    shownPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct ShowNow may have come first, leaving nothing to do.
            if (shownPending_) ShowNow();
        },
        Qt::QueuedConnection);
}

void TStatusLine::ShowNow() {
    shownPending_ = false;
    if (text() != text_) setText(text_);
}
