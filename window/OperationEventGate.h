// Lets Qt deliver what is not user input while an operation runs, so that a
// close from the window system or a stop signal's notifier is seen during a
// long save or batch, but keeps out whatever could start a handler inside
// the operation: input and events posted for later are held and posted
// again once the operation has ended; a drag or a drop is refused.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

class QEvent;

class TOperationEventGate : public QObject {
public:
    // Delivers what is waiting, through the gate.
    void DeliverWaiting();
    // Posts the held events again, in their order.
    void ReleaseHeld();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};
