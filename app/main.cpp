// The program: the one window and the event loop; a file named on the
// command line is opened as Open... opens it.
#include <QApplication>
#include <cstdio>

#include "operations/StopRequest.h"
#include "operations/StopSignals.h"
#include "window/ProgramArguments.h"
#include "window/ProgramIdentity.h"
#include "window/TForm1.h"

namespace {

int Answer(const TProgramArguments& arguments) {
    std::fputs(arguments.Out.toLocal8Bit().constData(), stdout);
    std::fputs(arguments.Err.toLocal8Bit().constData(), stderr);
    return *arguments.Exit;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Help and version need no display, which the toolkit would look for.
    if (AsksOnlyForText(argc, argv)) {
        QStringList arguments;
        for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
        return Answer(ParseProgramArguments(arguments));
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    // Lets the desktop match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(DesktopId));
    QApplication::setWindowIcon(ProgramIcon());
    // The toolkit has taken its own options out by now.
    const TProgramArguments arguments = ParseProgramArguments(QApplication::arguments().mid(1));
    if (arguments.Exit) return Answer(arguments);

    // A signal ends the program as closing the window does: the file under
    // way is finished or put back first.
    TStopSignals stopSignals;
    TForm1 Form1;
    Form1.WatchStopSignals(stopSignals);
    Form1.show();
    if (!arguments.File.isEmpty()) Form1.OpenStartupFile(arguments.File);
    const int status = QApplication::exec();
    return StopIsRequested() ? ExitStatusOf(StopRequested()) : status;
}
