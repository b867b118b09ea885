// The application's error box: what an exception that ends a click handler
// turns into.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class TMessageBoxes;

// The message with a period appended unless it already ends in one.
QString ErrorBoxText(const QString& message);

// Runs a handler; an exception it raises ends it and is shown in the error
// box instead of reaching the event loop. Returns the box's text once the
// box is closed, nothing when the handler ended normally.
std::optional<QString> RunGuarded(TMessageBoxes& boxes, const std::function<void()>& handler);
