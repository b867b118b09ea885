// The kinds of file every command is tried on, written into a fresh folder,
// with what `show` must tell of each.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/cli/CliRun.h"
#include "tests/support/TempDir.h"

struct TFixture {
    std::string Name;
    std::string Bytes;                    // empty with Missing
    std::vector<std::size_t> MapOffsets;  // data offsets of the colour maps a save marks
    bool ReadOnly = false;
    bool Missing = false;  // named, never written

    // What `show` tells: the JSON object without "file", and the plain text
    // after "<file>: ".
    nlohmann::json Shown;
    std::string Line;
};

const std::vector<TFixture>& Fixtures();
const TFixture& FixtureNamed(const std::string& name);
// Whether `show` tells of an error: the file could not be read, or not to its end.
inline bool IsError(const TFixture& f) { return !f.Shown["error"].is_null(); }

// A fresh folder holding every fixture; read-only ones made so.
class TFixtureFolder {
public:
    TFixtureFolder();
    std::string PathOf(const std::string& name) const { return dir_.PathOf(name); }
    const std::string& Path() const { return dir_.Path(); }
    // False where read-only files cannot be made; their cases are skipped.
    bool ReadOnlyWorks() const { return readOnlyWorks_; }
    const TempDir& Dir() const { return dir_; }

private:
    TempDir dir_;
    std::vector<std::unique_ptr<TReadOnlyFile>> locks_;
    bool readOnlyWorks_ = true;
};

// A file name and how the report writes it.
struct TNameCase {
    std::string Name;
    std::string Shown;    // as every line that names the file writes it
    bool Utf8 = true;     // false: JSON's "file" holds U+FFFD, "file_bytes" the bytes
    bool InBatch = true;  // a batch record can name it: no line break
};
// Plain names, and on Linux names of every kind that is quoted (a Windows
// name holds no control character below 32, no quote and no backslash, and
// is always UTF-8).
const std::vector<TNameCase>& NameCases();
// The case's name after `prefix` (plain, with no quote or control
// character), as the report writes it: quoted when the name is.
std::string ShownAfter(const std::string& prefix, const TNameCase& c);

// The three bytes as six upper-case hex digits.
std::string Hex(const std::string& bytes);
