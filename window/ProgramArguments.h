// What the window's program takes on its command line: a palette to open,
// and --help and --version, which answer without a window or a display.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct TProgramArguments {
    QString File;             // empty: start with no file open
    std::optional<int> Exit;  // set: end now with this status, having printed Out or Err
    QString Out, Err;
};

// Arguments as they follow the program's name, the toolkit's own removed.
TProgramArguments ParseProgramArguments(const QStringList& arguments);
// True when the raw arguments ask for --help or --version, which must be
// answered before the toolkit looks for a display.
bool AsksOnlyForText(int argc, char** argv);
