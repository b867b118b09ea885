// The error box's text: what an exception that ends a handler says.
#pragma once

#include <string>

// The message with a period appended unless it already ends in one.
std::string ErrorBoxText(const std::string& message);
