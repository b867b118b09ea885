// The application's error box: what an exception that ends a click handler
// turns into.
#pragma once

#include <QString>
#include <functional>

class TMessageBoxes;

// The message with a period appended unless it already ends in one.
QString ErrorBoxText(const QString& message);

// Runs a handler; an exception it raises ends it and is shown in the error
// box instead of reaching the event loop.
void RunGuarded(TMessageBoxes& boxes, const std::function<void()>& handler);
