/*
 * Gives the command line one interface to arguments, terminals and wildcards on Windows and on
 * POSIX systems. On Windows, text is UTF-8 on the caller's side and is converted to or from UTF-16
 * around each system call. Wildcards are expanded there by listing the folder and matching each
 * name again with the code's own matcher. The POSIX half passes arguments and names through
 * unchanged and writes through the C stream.
 */
#include "cli/Platform.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <climits>
#else
#include <unistd.h>
#endif

#ifdef _WIN32

namespace {

std::string Utf8Of(const wchar_t* text) {
    // With -1 as the length the count includes the terminating zero, so 1 means empty text and 0 a
    // failed conversion.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), length, nullptr, nullptr);
    utf8.pop_back();  // the terminating zero
    return utf8;
}

HANDLE HandleOf(std::FILE* stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); }

bool IsConsole(std::FILE* stream) {
    DWORD mode = 0;
    // _isatty would take the NUL device for a terminal too.
    return GetConsoleMode(HandleOf(stream), &mode) != 0;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    int count = 0;
    // The wide command line is split afresh because argv is in the system's narrow code page,
    // which may lack some characters of a name. argv serves only if the split fails.
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return {argv, argv + argc};
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(Utf8Of(wide[i]));
    // The array and its strings are one block, freed once the copies are made.
    LocalFree(wide);
    return args;
}

void UseBinaryStreams() {
    // Text mode would write LF as CR LF and alter input bytes, which breaks UTF-16 text.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool IsTerminal(std::FILE* stream) { return IsConsole(stream); }

bool StartedOutsideAConsole() {
    // Room for two is enough to tell one process from several. A count of 1 means that no shell
    // shares the console, so it was opened for this program; a failed call gives 0 and so false.
    DWORD processes[2] = {};
    return GetConsoleProcessList(processes, 2) == 1 && IsConsole(stdout);
}

void ShowMessageBox(const std::string& text) {
    const auto wide = [](const std::string& utf8) {
        const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
        // A failed conversion leaves a single zero, which shows as an empty message.
        std::wstring out(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), length);
        return out;
    };
    MessageBoxW(nullptr, wide(text).c_str(), L"palette-flags-cli", MB_OK | MB_ICONINFORMATION);
}

int WriteToTerminal(std::FILE* stream, std::string_view text) {
    if (text.empty()) return 0;
    // Whatever went before, in its order.
    errno = 0;
    // WriteConsoleW bypasses the C stream's buffer, so text still waiting there would otherwise
    // appear after this text.
    if (std::fflush(stream) != 0) return errno != 0 ? errno : EIO;
    const int length = static_cast<int>(text.size());
    // Without MB_ERR_INVALID_CHARS malformed bytes are replaced rather than refused, so a message
    // holding them still shows.
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), units);
    DWORD written = 0;
    const BOOL ok = WriteConsoleW(HandleOf(stream), wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    // A console failure does not set errno, so EIO stands for it, and for a partial write too.
    return ok && written == wide.size() ? 0 : EIO;
}

namespace {

// Empty for text that is not UTF-8.
std::wstring WideOf(const std::string& text) {
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (units <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), units);
    return wide;
}

// Compared as Windows compares names: without regard to case.
std::wstring Upper(const std::wstring& text) {
    // LCMapStringEx refuses a length of zero.
    if (text.empty()) return text;
    const int length = static_cast<int>(text.size());
    std::wstring upper(text.size(), L'\0');
    // This mapping keeps the length, so any other result is a failure, and the text is then
    // compared as it stands.
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), length, upper.data(), length, nullptr,
                      nullptr, 0) != length)
        return text;
    return upper;
}

// `*` any run of characters, `?` exactly one.
bool MatchesPattern(std::wstring_view pattern, std::wstring_view name) {
    std::size_t p = 0, n = 0;
    // The last star seen and where its run currently ends. On a mismatch the run grows by one
    // character and matching resumes after the star: "*.pal" on "a.b.pal" first tries the dot at
    // 1, fails at "b", then succeeds from the dot at 3. Earlier stars need no retry.
    std::size_t star = std::wstring_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            resume = n;
        } else if (star != std::wstring_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

// As on Windows, a pattern ending in ".*" takes names without a dot too:
// "*.*" is every name.
bool MatchesName(std::wstring_view pattern, std::wstring_view name) {
    if (MatchesPattern(pattern, name)) return true;
    // "*.*" on "README" fails above for want of a dot, then matches as "*".
    return pattern.ends_with(L".*") && name.find(L'.') == std::wstring_view::npos &&
           MatchesPattern(pattern.substr(0, pattern.size() - 2), name);
}

// Where the last component of a name starts: after its last separator, or
// after the drive of "C:*.pal".
std::size_t LastComponentStart(const std::string& name) {
    // Only this last component is searched for wildcards: "maps\*.pal" gives 5, "C:*.pal" gives 2
    // and a bare "*.pal" gives 0.
    const std::size_t separator = name.find_last_of("\\/");
    if (separator != std::string::npos) return separator + 1;
    return name.size() >= 2 && name[1] == ':' ? 2 : 0;
}

// The names in the folder that the pattern matches, sorted.
std::vector<std::string> Matches(const std::wstring& wide, const std::wstring& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    // A search that cannot start, for want of a match or of the folder, gives an empty list.
    const HANDLE search = FindFirstFileExW(wide.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return names;
    const std::wstring upperPattern = Upper(pattern);
    do {
        const std::wstring name = found.cFileName;
        // The system matches short names (8.3) too: "*.pal" would find
        // "x.palette" by "X~1.PAL". The name itself must match.
        if (name != L"." && name != L".." && MatchesName(upperPattern, Upper(name)))
            names.push_back(Utf8Of(name.c_str()));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // Sorting makes the order independent of the file system.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Keeps the order of the arguments and sorts only within one pattern's matches. A file that two
// patterns match is listed twice.
std::vector<TArgumentName> ExpandWildcards(const std::vector<std::string>& names) {
    std::vector<TArgumentName> expanded;
    for (const std::string& name : names) {
        const std::size_t start = LastComponentStart(name);
        const std::wstring wide = WideOf(name);
        // Not UTF-8, no wildcard, or a name that exists as written: the name itself.
        if (name.find_first_of("*?", start) == std::string::npos || wide.empty() ||
            GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) {
            expanded.push_back({name, {}});
            continue;
        }
        const std::vector<std::string> matches = Matches(wide, WideOf(name.substr(start)));
        // The pattern stays in the list with a message, so it is not silently lost.
        if (matches.empty()) expanded.push_back({name, "No file matches"});
        // The search returns bare names, so the folder part is put back: "maps\" and "a.pal" give
        // "maps\a.pal".
        for (const std::string& match : matches) expanded.push_back({name.substr(0, start) + match, {}});
    }
    return expanded;
}

#else

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv, argv + argc}; }

// POSIX streams make no difference between text and binary.
void UseBinaryStreams() {}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

bool StartedOutsideAConsole() { return false; }

void ShowMessageBox(const std::string&) {}

// Zero means that the stream took the whole text; it may still be buffered, and a later flush can
// fail.
int WriteToTerminal(std::FILE* stream, std::string_view text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stream) == text.size()) return 0;
    return errno != 0 ? errno : EIO;
}

// A POSIX shell expands patterns before the program starts, so a "*" that arrives here is taken as
// part of the name.
std::vector<TArgumentName> ExpandWildcards(const std::vector<std::string>& names) {
    std::vector<TArgumentName> taken;
    for (const std::string& name : names) taken.push_back({name, {}});
    return taken;
}

#endif
