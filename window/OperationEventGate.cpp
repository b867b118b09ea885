#include "window/OperationEventGate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

namespace {

// A drag and its drop belong to a session of the window system's, which
// ends with the drop: they cannot wait, and Qt delivers no drop afterwards.
bool IsDragAndDrop(QEvent::Type type) {
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::DragLeave || type == QEvent::Drop;
}

// What could start a handler of the window's, or of a test's.
bool MustWait(const QEvent& event) {
    if (event.isInputEvent()) return true;
    switch (event.type()) {
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod: return true;
    default: break;
    }
    return event.type() >= QEvent::User && event.type() <= QEvent::MaxUser;
}

}  // namespace

void TOperationEventGate::DeliverWaiting() {
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QCoreApplication::instance()->removeEventFilter(this);
}

void TOperationEventGate::ReleaseHeld() {
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held;
    held.swap(held_);
    for (auto& [receiver, event] : held)
        if (receiver) QCoreApplication::postEvent(receiver, event.release());
}

bool TOperationEventGate::eventFilter(QObject* watched, QEvent* event) {
    // Refused, as the window refuses a drop while an operation runs.
    if (IsDragAndDrop(event->type())) {
        event->ignore();
        return true;
    }
    if (!MustWait(*event)) return false;
    held_.emplace_back(watched, event->clone());
    return true;
}
