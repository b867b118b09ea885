#include "window/OpenDialog.h"

#include <QFileDialog>

bool TQtOpenDialog::Execute() {
    // Start where the last choice was made.
    const QString chosen = QFileDialog::getOpenFileName(owner_, QString(), fileName_);
    if (chosen.isEmpty()) return false;
    fileName_ = chosen;
    return true;
}
