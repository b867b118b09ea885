/*
 * Punctuates an error message, testing for empty first because back() needs a character; empty
 * text becomes ".".
 */
#include "form/ErrorText.h"

std::string ErrorBoxText(const std::string& message) {
    return !message.empty() && message.back() == '.' ? message : message + '.';
}
