#include "window/OpenDialog.h"

#include <QFileDialog>
#include <QSettings>

namespace {

// Qt's file dialog keeps its history, last folder and layout in the user's
// settings ("QtProject.conf"), and reads them back. The program keeps
// nothing between runs, so Qt's settings are pointed at a folder that can
// never be made, below a device, where nothing is read and nothing written.
void KeepNoSettings() {
    const QString nowhere = QStringLiteral("/dev/null/palette-flags");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, nowhere);
}

}  // namespace

TQtOpenDialog::TQtOpenDialog(QWidget* owner) : owner_(owner) { KeepNoSettings(); }

bool TQtOpenDialog::Execute() {
    // Starts where the last choice was made. Qt's own dialog, since the
    // desktop's native one keeps a list of recent files of its own.
    QFileDialog dialog(owner_, QString(), fileName_);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    fileName_ = dialog.selectedFiles().constFirst();
    return true;
}
