#include "window/ProgramIdentity.h"

#include "window/LazyIcon.h"

// Outside any namespace, as Qt's macro needs; the resource lives in a static
// library, so nothing registers it before this.
static void InitIconResource() { Q_INIT_RESOURCE(window_icon); }

QIcon ProgramIcon() {
    return LazyIcon([] {
        InitIconResource();
        QIcon icon;
        for (const int size : {16, 32, 48, 128})
            icon.addFile(QStringLiteral(":/icon/%1.png").arg(size), QSize(size, size));
        return icon;
    });
}
