// What a Windows user's Explorer shows of palette-flags-cli.exe: the
// project's version and an icon; and that the release carries no symbols.
#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());  // the build path is ASCII
}

std::string ProductVersion(const std::wstring& program) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    if (size == 0) return {};
    std::vector<char> info(size);
    if (!GetFileVersionInfoW(program.c_str(), 0, size, info.data())) return {};
    wchar_t* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion", reinterpret_cast<void**>(&text),
                        &length))
        return {};
    return std::string(text, text + (length > 0 ? length - 1 : 0));
}

std::uint32_t Little32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);  // PE headers are little-endian, as x86 is
    return value;
}

}  // namespace

TEST(ProgramFileTest, CarriesTheProjectsVersionAndAnIcon) {
    const std::wstring program = Wide(CLI_PROGRAM);
    EXPECT_EQ(ProductVersion(program), PROJECT_VERSION);
    EXPECT_GE(ExtractIconExW(program.c_str(), -1, nullptr, nullptr, 0), 1u);
}

TEST(ProgramFileTest, ReleaseHasNoSymbolTable) {
    const std::string bytes = ReadWholeFile(CLI_PROGRAM);
    ASSERT_GT(bytes.size(), 0x40u);
    const std::uint32_t pe = Little32(bytes, 0x3C);
    ASSERT_EQ(bytes.compare(pe, 4, std::string("PE\0\0", 4)), 0);
    // The COFF header follows the signature: its symbol table pointer and count.
    EXPECT_EQ(Little32(bytes, pe + 4 + 8), 0u);
    EXPECT_EQ(Little32(bytes, pe + 4 + 12), 0u);
}
#endif
