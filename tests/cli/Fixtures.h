// The kinds of file every command is tried on, written into a fresh folder,
// with what `show` must tell of each.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "TempDir.h"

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

// The three bytes as six upper-case hex digits.
std::string Hex(const std::string& bytes);
