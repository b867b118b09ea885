// The program's start as app/main.cpp makes it, up to its first painted window.
#include <QApplication>

#include "bench/FirstPaint.h"
#include "window/ProgramIdentity.h"
#include "window/TForm1.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    QGuiApplication::setDesktopFileName(QString::fromUtf8(DesktopId));
    QApplication::setWindowIcon(ProgramIcon());
    TForm1 Form1;
    ExitAfterFirstPaint(Form1);
    Form1.show();
    return QApplication::exec();
}
