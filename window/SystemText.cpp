#include "window/SystemText.h"

#include <QFile>

std::string ToSystemName(const QString& name) { return QFile::encodeName(name).toStdString(); }

// Messages carry file names, so they are decoded the same way.
QString FromSystemText(const std::string& text) {
    return QFile::decodeName(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}
