/*
 * Points the state folder's environment variable at a temporary folder and puts the earlier value
 * back on destruction. The variable belongs to the whole process, so objects whose lives overlap
 * must end in reverse order.
 */
#include "tests/support/StateHome.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

#include "operations/UndoJournal.h"

namespace {

#ifdef _WIN32
std::wstring Wide(const std::string& utf8) {
    // UTF-16 needs no more units than UTF-8 has bytes; the extra one keeps the buffer from being
    // empty.
    std::wstring wide(utf8.size() + 1, L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()),
                                                             wide.data(), static_cast<int>(wide.size()))));
    return wide;
}
#endif

std::optional<std::string> Current() {
#ifdef _WIN32
    const char* name = "LOCALAPPDATA";
#else
    const char* name = "XDG_STATE_HOME";
#endif
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

void Set(const std::optional<std::string>& value) {
#ifdef _WIN32
    SetEnvironmentVariableW(L"LOCALAPPDATA", value ? Wide(*value).c_str() : nullptr);
#else
    // A variable that was unset is removed again, not left set to an empty text.
    if (value)
        ::setenv("XDG_STATE_HOME", value->c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
#endif
}

}  // namespace

TPrivateStateHome::TPrivateStateHome() : before_(Current()) { Set(dir_.Path()); }

TPrivateStateHome::~TPrivateStateHome() { Set(before_); }

void TPrivateStateHome::Point(const std::string& path) { Set(path); }

std::vector<std::string> TPrivateStateHome::Journals() const {
    return JournalsIn(dir_.PathOf("palette-flags") + dir_.BaseDir().back() + "undo");
}
