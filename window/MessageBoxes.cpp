#include "window/MessageBoxes.h"

#include <QApplication>

void TQtMessageBoxes::Show(const TMessageBox& box) {
    QWidget* owner = QApplication::activeWindow();
    if (!owner) owner = fallbackOwner_;
    QMessageBox dialog(box.Icon, box.Title, box.Text, box.Buttons, owner);
    dialog.exec();
}
