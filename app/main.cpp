// The program: the one window and the event loop, no arguments.
#include <QApplication>

#include "operations/StopRequest.h"
#include "operations/StopSignals.h"
#include "window/ProgramIdentity.h"
#include "window/TForm1.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    // Lets the desktop match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(DesktopId));
    QApplication::setWindowIcon(ProgramIcon());
    // A signal ends the program as closing the window does: the file under
    // way is finished or put back first.
    TStopSignals stopSignals;
    TForm1 Form1;
    Form1.WatchStopSignals(stopSignals);
    Form1.show();
    const int status = QApplication::exec();
    return StopIsRequested() ? ExitStatusOf(StopRequested()) : status;
}
