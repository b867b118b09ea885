// A bare Qt window of the same size, up to its first paint. With --label it
// holds one label, so that it pays for the font system as any window with
// text does.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

#include "bench/FirstPaint.h"

int main(int argc, char* argv[]) {
    const bool withLabel = argc > 1 && std::strcmp(argv[1], "--label") == 0;
    QApplication application(argc, argv);
    QWidget window;
    window.resize(388, 296);
    if (withLabel) new QLabel(QStringLiteral("Open..."), &window);
    ExitAfterFirstPaint(window);
    window.show();
    return QApplication::exec();
}
