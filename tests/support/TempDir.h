// A fresh folder per test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // Writes a file below the folder and returns its full path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    std::string PathOf(const std::string& name) const { return BaseDir() + name; }
    // The folder and the system's path separator, as a batch's base folder is written.
    std::string BaseDir() const { return path_ + static_cast<char>(std::filesystem::path::preferred_separator); }

private:
    std::string path_;  // UTF-8, as the core takes names
};

std::string ReadWholeFile(const std::string& path);

// Names are UTF-8 in the core; std::filesystem takes a std::string in the
// system's narrow encoding, which on Windows is not UTF-8.
std::filesystem::path PathOfUtf8(const std::string& name);
std::string Utf8Of(const std::filesystem::path& path);
