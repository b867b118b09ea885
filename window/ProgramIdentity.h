// The icon the window shows; the program's title and desktop id are the form's.
#pragma once

#include <QIcon>

#include "form/ProgramIdentity.h"

QIcon ProgramIcon();
