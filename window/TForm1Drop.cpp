// Palette files dropped from a file manager, or named on the command line,
// open as "Open..." would open them.
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "window/SystemText.h"
#include "window/TForm1.h"

namespace {

// Only files on this machine can be opened; anything else is not for us.
QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

}  // namespace

// While an operation runs, a drop is refused: its dialog or box may be
// running an event loop, and a file opened then would switch the action and
// the flag controls under the operation.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!form_.OperationRunning() && !LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    if (form_.OperationRunning())
        event->ignore();
    else
        QWidget::dragMoveEvent(event);
}

void TForm1::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFiles(event->mimeData());
    if (form_.OperationRunning() || files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    std::vector<std::string> names;
    for (const QString& file : files) names.push_back(ToSystemName(file));
    form_.OpenDroppedFiles(names);
}

void TForm1::OpenStartupFile(const QString& name) { form_.OpenStartupFile(ToSystemName(name)); }
