// The form's texts are UTF-8; Windows takes UTF-16, converted only at the calls.
#pragma once

#include <string>

std::wstring ToWide(const std::string& utf8);
std::string FromWide(const std::wstring& utf16);
