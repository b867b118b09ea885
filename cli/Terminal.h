// Whether a stream goes to a terminal: the one place where the command line
// asks the platform, so that the rest stays portable.
#pragma once

#include <cstdio>

bool IsTerminal(std::FILE* stream);
