// Palette files dropped from a file manager open as "Open..." would open them.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "window/ErrorBox.h"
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

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    RunGuarded(*messageBoxes_, [this, &files] {
        if (files.size() > 1)
            ReportStatus(QStringLiteral("%1 files dropped: opening only the first.").arg(files.size()));
        OpenFile(files.first());
    });
}
