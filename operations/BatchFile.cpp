#include "operations/BatchFile.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "iff/FileLayer.h"
#include "operations/BatchFileWorkers.h"
#include "operations/BatchText.h"
#include "operations/IntegerText.h"
#include "operations/Messages.h"
#include "operations/StopRequest.h"

namespace {

constexpr std::size_t MaxFieldLength = 32;
constexpr std::size_t BlockSize = 64 * 1024;

bool IsBlankCode(int c) { return c >= 0 && c < 33; }

}  // namespace

// Where the parser's bytes come from: a text held by the caller, or a file
// or a stream read a block at a time, turned into UTF-8 as it is read.
struct TBatchParser::TSource {
    std::optional<TFile> File;
    std::FILE* Stream = nullptr;
    std::int64_t Offset = 0;
    std::string Raw, Block;
    TBatchTextDecoder Decoder;

    std::size_t ReadRaw() {
        Raw.resize(BlockSize);
        std::size_t got = 0;
        if (File) {
            got = File->ReadCounted(Offset, Raw.data(), Raw.size());
            Offset += static_cast<std::int64_t>(got);
        } else {
            got = std::fread(Raw.data(), 1, Raw.size(), Stream);
            if (got == 0 && std::ferror(Stream)) throw EInOutError(IoReadBeyondEnd);
        }
        Raw.resize(got);
        return got;
    }

    // The next stretch of text; empty at the end.
    std::string_view Refill() {
        if (!File && !Stream) return {};
        do {
            const bool atEnd = ReadRaw() == 0;
            Block = Decoder.Decode(Raw, atEnd);
            if (atEnd) break;
        } while (Block.empty());
        return Block;
    }
};

TBatchParser::TBatchParser(std::string_view text) : source_(std::make_unique<TSource>()), window_(text) {}

TBatchParser::TBatchParser(std::unique_ptr<TSource> source) : source_(std::move(source)) {}

TBatchParser::TBatchParser(TBatchParser&&) noexcept = default;
TBatchParser::~TBatchParser() = default;

TBatchParser TBatchParser::ForFile(const std::string& path) {
    auto source = std::make_unique<TSource>();
    source->File = TFile::OpenExisting(path, TFile::TMode::ReadOnly);
    return TBatchParser(std::move(source));
}

TBatchParser TBatchParser::ForStream(std::FILE* stream) {
    auto source = std::make_unique<TSource>();
    source->Stream = stream;
    return TBatchParser(std::move(source));
}

void TBatchParser::Advance() {
    if (window_[pos_] == '\n') ++linesPassed_;
    ++pos_;
}

int TBatchParser::Peek() {
    if (pos_ == window_.size()) {
        window_ = source_->Refill();
        pos_ = 0;
        if (window_.empty()) return -1;
    }
    return static_cast<unsigned char>(window_[pos_]);
}

bool TBatchParser::Next(TBatchRecord& record) {
    const auto skipBlanks = [&] {
        while (IsBlankCode(Peek())) Advance();
    };
    // A field ends before the first blank code, or after its 32nd character;
    // what is left of a longer run is where the next read begins.
    const auto readField = [&] {
        skipBlanks();
        std::string field;
        for (int c = Peek(); c >= 0 && !IsBlankCode(c) && field.size() < MaxFieldLength; c = Peek()) {
            field.push_back(static_cast<char>(c));
            Advance();
        }
        return field;
    };

    skipBlanks();
    if (Peek() < 0) return false;
    recordLine_ = linesPassed_ + 1;

    const std::string flagsText = readField();
    const std::string valueText = readField();

    // The name is the rest of the line, its line break (LF or CR LF) not
    // included; a CR on its own is dropped.
    std::string name;
    for (int c = Peek(); c >= 0 && c != '\n'; c = Peek()) {
        if (c != '\r' && name.size() < MaxNameLength) name.push_back(static_cast<char>(c));
        Advance();
    }
    if (Peek() == '\n') Advance();

    const auto flags = TryParseInteger(flagsText);
    const auto value = TryParseInteger(valueText);
    if (!flags || !value) throw EInOutError(IoInvalidNumericInput);

    record.Flags = *flags;
    record.Value = *value;
    // On Windows a name that is not UTF-8 is in the system's code page.
    record.RawName = NameInUtf8(name);
    return true;
}

namespace {

// Names are UTF-8, and a std::string path is in the system's narrow
// encoding, which on Windows is not UTF-8.
std::filesystem::path PathOfUtf8(const std::string& name) {
    try {
        return std::filesystem::path(std::u8string(name.begin(), name.end()));
    } catch (const std::system_error&) {
        throw EInOutError(3);  // not UTF-8: no name a file can have
    }
}

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

}  // namespace

std::string BatchBaseDirOf(const std::string& batchPath) {
    constexpr char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    const auto isSeparator = [](char c) { return c == '/' || c == separator; };
    std::filesystem::path base = PathOfUtf8(batchPath).parent_path();
    // A network name (\\server\share\...) is absolute, which the standard
    // library on Windows takes for a path from the current drive's root.
    const bool network = batchPath.size() > 2 && isSeparator(batchPath[0]) && isSeparator(batchPath[1]);
    if (base.empty())
        base = std::filesystem::current_path();
    else if (!network)
        base = std::filesystem::absolute(base);
    // On Windows the separator is a backslash, and a drive's root ends in one.
    std::string dir = Utf8Of(base.make_preferred());
    if (dir.empty() || !isSeparator(dir.back())) dir += separator;
    return dir;
}

TMarkRequest RequestForRecord(TFlagAction action, const TBatchRecord& record) {
    switch (action) {
    case TFlagAction::faHiRes: return {action, 0, 0};
    case TFlagAction::faEffectFlags: return {action, RecordEffectFlags(record.Flags), record.Value};
    case TFlagAction::faTextureFlags: break;
    }
    return {action, RecordTextureFlags(record.Flags), record.Value};
}

namespace {

// On Windows a name that begins with two separators is absolute: \\?\ and
// \\.\ names, and network names (\\server\share\...), none of which the
// standard library there takes for one.
bool IsAbsoluteName(std::string_view name) {
#ifdef _WIN32
    const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    if (name.size() >= 2 && isSeparator(name[0]) && isSeparator(name[1])) return true;
#endif
    return std::filesystem::path(name).is_absolute();
}

// A relative name belongs to the batch file's folder, never to the
// program's working directory.
std::string InBaseDir(std::string_view name, const std::string& baseDir) {
    return IsAbsoluteName(name) ? std::string(name) : baseDir + std::string(name);
}

}  // namespace

TResolvedName ResolveRecordName(std::string_view name, const std::string& baseDir) {
    std::string path = InBaseDir(name, baseDir);
    if (auto look = RegularFileLook(path)) return {std::move(path), true, look};
    // Batch files written on Windows separate folders with backslashes.
    if (name.find('\\') != std::string_view::npos) {
        std::string slashed(name);
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        std::string alternative = InBaseDir(slashed, baseDir);
        if (auto look = RegularFileLook(alternative)) return {std::move(alternative), true, look};
    }
    return {std::move(path), false, std::nullopt};
}

TBatchSummary RunBatch(const std::string& batchPath, const std::string& baseDir, TFlagAction action,
                       const TBatchHooks& hooks, const TBatchOptions& options) {
    TBatchParser parser = TBatchParser::ForFile(batchPath);
    return RunBatch(parser, baseDir, action, hooks, options);
}

void CountSaved(TBatchSummary& summary, const TSaveOutcome& outcome) {
    const bool marks = std::any_of(outcome.Before.Maps.begin(), outcome.Before.Maps.end(),
                                   [](const TColourMap& map) { return !map.TooShort; });
    ++(outcome.Unchanged ? summary.Unchanged : marks ? summary.Marked : summary.LeftAlone);
}

void EndStoppedBatch(TBatchSummary& summary, TBatchParser& parser, std::size_t reached, const TBatchHooks& hooks) {
    summary.Interrupted = true;
    summary.TotalRecords = reached;
    try {
        for (TBatchRecord record; parser.Next(record);) ++summary.TotalRecords;
    } catch (const std::exception&) {}
    if (hooks.Report) hooks.Report(Messages::BatchStopped(summary.Records, summary.TotalRecords), std::nullopt);
}

std::string_view RecordName(const TBatchRecord& record) {
    std::string_view name = record.RawName;
    if (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    return name;
}

TBatchSummary RunBatch(TBatchParser& parser, const std::string& baseDir, TFlagAction action, const TBatchHooks& hooks,
                       const TBatchOptions& options) {
    if (options.KeepGoing && options.Jobs > 1) return RunBatchOnWorkers(parser, baseDir, action, hooks, options);
    TBatchSummary summary;
    TBatchRecord record;
    TSaveOptions saveOptions{options.DryRun, hooks.Tick, std::nullopt, {}, options.BeforeWrite};

    const auto interrupt = [&](std::size_t notDone) {
        EndStoppedBatch(summary, parser, summary.Records + notDone, hooks);
        return summary;
    };

    while (true) {
        if (StopIsRequested()) return interrupt(0);
        if (!parser.Next(record)) break;
        ++summary.Records;
        if (hooks.Report) hooks.Report(Messages::BatchRecord(record.RawName, record.Flags, record.Value), std::nullopt);
        if (hooks.ShowRecord) hooks.ShowRecord(record);

        TResolvedName file = ResolveRecordName(RecordName(record), baseDir);
        if (!file.Exists) {
            ++summary.NotFound;
            if (hooks.Report) hooks.Report(Messages::NotFound(file.Path), std::nullopt);
            if (hooks.FileDone)
                hooks.FileDone({record, file.Path, TBatchFileStatus::NotFound, nullptr, {}, parser.RecordLine()});
            continue;
        }

        try {
            saveOptions.Looked = file.Look;
            const TSaveOutcome outcome =
                SaveFileMarks(file.Path, RequestForRecord(action, record), hooks.Report, saveOptions);
            CountSaved(summary, outcome);
            if (hooks.FileDone)
                hooks.FileDone({record, file.Path, TBatchFileStatus::Saved, &outcome, {}, parser.RecordLine()});
        } catch (const EStopRequest_Interrupted&) {
            // Its scan was stopped: the record is not done, nor its file touched.
            --summary.Records;
            return interrupt(1);
        } catch (const std::exception& e) {
            ++summary.Failed;
            if (hooks.FileDone)
                hooks.FileDone({record, file.Path, TBatchFileStatus::Failed, nullptr, e.what(), parser.RecordLine()});
            if (!options.KeepGoing) throw;
        }
    }
    return summary;
}
