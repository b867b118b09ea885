// The program: the one window and the event loop, no arguments.
#include <QApplication>

#include "window/ProgramIdentity.h"
#include "window/TForm1.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    // Lets the desktop match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(DesktopId));
    QApplication::setWindowIcon(ProgramIcon());
    TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
