// Batch files: records of flag bits, a value and a file name, one per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "marking/FlagCatalogue.h"
#include "operations/Action.h"
#include "operations/MarkRequest.h"
#include "operations/MarkingOps.h"
#include "operations/Report.h"

struct TBatchRecord {
    std::int32_t Flags = 0;
    std::int32_t Value = 0;
    std::string RawName;  // with its separating blank

    friend bool operator==(const TBatchRecord&, const TBatchRecord&) = default;
};

// A record's texture and effect flags, each as bit k = FlagWord bit 12 + k.
constexpr std::uint8_t RecordTextureFlags(std::int32_t flags) { return RecordFlags(TMarkKind::mkTexture, flags); }
constexpr std::uint8_t RecordEffectFlags(std::int32_t flags) { return RecordFlags(TMarkKind::mkEffect, flags); }

// What a record asks a save to write under the chosen action.
TMarkRequest RequestForRecord(TFlagAction action, const TBatchRecord& record);

// Reads records from the text of a batch file, or from the file itself a
// block at a time, so that memory stays bounded whatever the file's size. A
// flags or value field that is not an integer raises EInOutError 106 after
// the record's fields were read.
class TBatchParser {
public:
    explicit TBatchParser(std::string_view text);
    // Opens the file for reading; it stays open while the parser lives. A
    // file or a stream may be UTF-8 with or without a byte-order mark, or
    // UTF-16 after one (BatchText.h).
    static TBatchParser ForFile(const std::string& path);
    // Reads the stream, such as standard input, to its end; it is not closed.
    static TBatchParser ForStream(std::FILE* stream);
    TBatchParser(TBatchParser&&) noexcept;
    ~TBatchParser();

    // False when nothing but characters below 33 is left.
    bool Next(TBatchRecord& record);
    // The line, from 1, where the record read last begins.
    std::size_t RecordLine() const { return recordLine_; }

    // A name longer than this cannot be a file's; the rest of its line is skipped.
    static constexpr std::size_t MaxNameLength = 64 * 1024;

private:
    struct TSource;
    explicit TBatchParser(std::unique_ptr<TSource> source);
    int Peek();  // the next byte, or -1 at the end
    void Advance();

    std::unique_ptr<TSource> source_;
    std::string_view window_;  // what is buffered, from pos_ on valid
    std::size_t pos_ = 0;
    std::size_t linesPassed_ = 0, recordLine_ = 0;
};

// The batch file's own folder followed by the path separator.
std::string BatchBaseDirOf(const std::string& batchPath);

// The file a record's name denotes: a relative name is taken from baseDir,
// an absolute one as it stands; a name written with backslashes as folder
// separators is tried that way when the name as given denotes no file.
struct TResolvedName {
    std::string Path;  // the name as given, prefixed, when no file exists
    bool Exists = false;
    std::optional<TFileIdentity> Look;  // what the look that found it saw
};
TResolvedName ResolveRecordName(std::string_view name, const std::string& baseDir);

enum class TBatchFileStatus { Saved, NotFound, Failed };

struct TBatchFileResult {
    const TBatchRecord& Record;
    std::string Path;
    TBatchFileStatus Status;
    const TSaveOutcome* Outcome;  // when Saved
    std::string Error;            // when Failed
    std::size_t Line = 0;         // the record's line in the batch file
};

struct TBatchHooks {
    // The log's lines; empty when no one reads them, and then none is composed.
    TReportStatus Report;
    // Hears of the record about to be saved; the window keeps it and shows it
    // in its flag controls when it next paints.
    std::function<void(const TBatchRecord&)> ShowRecord;
    // Hears how each record's file ended.
    std::function<void(const TBatchFileResult&)> FileDone;
    TProgressTick Tick;
};

struct TBatchOptions {
    bool KeepGoing = false;  // a file that fails is counted and the batch goes on
    bool DryRun = false;
    TBeforeWrite BeforeWrite = {};  // given to each file's save (TSaveOptions)
    // With KeepGoing, files are saved on this many worker threads (at most
    // TOrderedWork::MaxWorkers), a file's records on one worker in batch
    // order; the hooks are still called on the caller's thread, in record
    // order, as a run in order calls them, but Tick is not. Without
    // KeepGoing the records run in order, so that none after a failing
    // record is written.
    std::size_t Jobs = 1;
};

struct TBatchSummary {
    std::size_t Records = 0;
    std::size_t Marked = 0;     // files with a colour map marked (or, in a dry run, to be)
    std::size_t Unchanged = 0;  // files whose colour maps held the marking already
    std::size_t LeftAlone = 0;  // files with no palette, or only colour maps too short
    std::size_t NotFound = 0;
    std::size_t Failed = 0;
    // A stop request ended the batch at a file boundary: Records counts the
    // records done, and TotalRecords every record the batch file holds.
    bool Interrupted = false;
    std::size_t TotalRecords = 0;
};

// Per record: reports it, shows it, and saves the named file with the
// record's marking under `action`. A failed save stops the batch (its
// exception goes on up) unless options.KeepGoing. A stop request
// (StopRequest.h) ends it before the next record, or during a save's scan
// with that file left as it was, and is told in the summary.
TBatchSummary RunBatch(const std::string& batchPath, const std::string& baseDir, TFlagAction action,
                       const TBatchHooks& hooks, const TBatchOptions& options = {});
// The same, of records read from a parser (such as one of standard input).
TBatchSummary RunBatch(TBatchParser& parser, const std::string& baseDir, TFlagAction action, const TBatchHooks& hooks,
                       const TBatchOptions& options = {});
