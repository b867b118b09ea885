// An icon whose pictures are made on first use: reading them costs
// milliseconds at start, and a platform that never shows a window's icon
// never asks for them.
#pragma once

#include <QIcon>
#include <functional>

// The icon is made once, when a picture, a size or a painting is first
// asked of it; copies share it.
QIcon LazyIcon(std::function<QIcon()> make);
