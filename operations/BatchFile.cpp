#include "operations/BatchFile.h"

#include <algorithm>
#include <filesystem>

#include "iff/FileLayer.h"
#include "operations/IntegerText.h"

namespace {

constexpr std::size_t MaxFieldLength = 32;

bool IsBlankCode(char c) { return static_cast<unsigned char>(c) < 33; }

}  // namespace

bool TBatchParser::Next(TBatchRecord& record) {
    const auto skipBlanks = [&] {
        while (pos_ < text_.size() && IsBlankCode(text_[pos_])) ++pos_;
    };
    // A field ends before the first blank code, or after its 32nd character;
    // what is left of a longer run is where the next read begins.
    const auto readField = [&] {
        skipBlanks();
        const std::size_t start = pos_;
        while (pos_ < text_.size() && pos_ - start < MaxFieldLength && !IsBlankCode(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    };

    skipBlanks();
    if (pos_ == text_.size()) return false;

    const std::string_view flagsText = readField();
    const std::string_view valueText = readField();

    // The name is the rest of the line, its line break (LF or CR LF) not
    // included; a CR on its own is dropped.
    std::string name;
    while (pos_ < text_.size() && text_[pos_] != '\n') {
        const std::size_t end = std::min(text_.find_first_of("\r\n", pos_), text_.size());
        name.append(text_.substr(pos_, end - pos_));
        pos_ = end;
        if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    }
    if (pos_ < text_.size()) ++pos_;  // the LF

    const auto flags = TryParseInteger(flagsText);
    const auto value = TryParseInteger(valueText);
    if (!flags || !value) throw EInOutError(IoInvalidNumericInput);

    record.Flags = *flags;
    record.Value = *value;
    record.RawName = std::move(name);
    return true;
}

std::string BatchBaseDirOf(const std::string& batchPath) {
    const std::filesystem::path parent = std::filesystem::path(batchPath).parent_path();
    std::string dir =
        parent.empty() ? std::filesystem::current_path().string() : std::filesystem::absolute(parent).string();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

namespace {

std::string ReadBatchText(const std::string& batchPath) {
    TFile file = TFile::OpenExisting(batchPath, TFile::TMode::ReadOnly);
    // Bounded by the file's real size, read in chunks.
    std::string text(static_cast<std::size_t>(file.Size()), '\0');
    constexpr std::size_t ChunkSize = 64 * 1024;
    std::size_t filled = 0;
    while (filled < text.size()) {
        const std::size_t wanted = std::min(ChunkSize, text.size() - filled);
        const std::size_t got = file.ReadCounted(static_cast<std::int64_t>(filled), text.data() + filled, wanted);
        if (got == 0) break;  // the file shrank meanwhile
        filled += got;
    }
    text.resize(filled);
    file.Close();
    return text;
}

}  // namespace

void RunBatch(const std::string& batchPath, const std::string& baseDir, const TBatchHooks& hooks) {
    // Read whole and closed at once, so the file is never left open.
    const std::string text = ReadBatchText(batchPath);

    TBatchParser parser(text);
    TBatchRecord record;
    while (parser.Next(record)) {
        hooks.Report(
            record.RawName + "  Flags:" + std::to_string(record.Flags) + "  Value:" + std::to_string(record.Value),
            std::nullopt);
        hooks.LoadControls(record.Flags, record.Value);

        std::string_view name = record.RawName;
        if (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        // A relative name belongs to the batch file's folder, never to the
        // program's working directory.
        const std::string path =
            std::filesystem::path(name).is_absolute() ? std::string(name) : baseDir + std::string(name);

        if (FileExists(path))
            hooks.Save(path);
        else
            hooks.Report(path + ": not found.", std::nullopt);
    }
}
