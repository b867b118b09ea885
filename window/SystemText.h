// File names and messages cross between Qt's strings and the bytes the
// system uses for paths; the operations work on those bytes.
#pragma once

#include <QString>
#include <string>

std::string ToSystemName(const QString& name);
QString FromSystemText(const std::string& text);
