/*
 * Runs one modal box for both kinds of question and returns the button that closed it; Show drops
 * that answer, Ask compares it with Yes.
 */
#include "window/MessageBoxes.h"

#include <QApplication>

namespace {

int Run(const TMessageBox& box, QWidget* fallbackOwner) {
    QWidget* owner = QApplication::activeWindow();
    // With no owner at all, the box is a top-level window.
    if (!owner) owner = fallbackOwner;
    QMessageBox dialog(box.Icon, box.Title, box.Text, box.Buttons, owner);
    // Enter or Escape answers No: a key pressed by habit changes nothing.
    if (box.Buttons & QMessageBox::No) {
        dialog.setDefaultButton(QMessageBox::No);
        dialog.setEscapeButton(QMessageBox::No);
    }
    return dialog.exec();
}

}  // namespace

void TQtMessageBoxes::Show(const TMessageBox& box) { Run(box, fallbackOwner_); }

bool TQtMessageBoxes::Ask(const TMessageBox& box) { return Run(box, fallbackOwner_) == QMessageBox::Yes; }
