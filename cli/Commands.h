// The three commands, run on arguments that were checked before anything
// was read. Each returns the exit status.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/FlagChange.h"
#include "cli/FolderWalk.h"
#include "cli/Output.h"
#include "operations/Action.h"
#include "operations/MarkRequest.h"

inline constexpr int ExitDone = 0;
inline constexpr int ExitFailed = 1;  // a file failed, or a batch record named no file
inline constexpr int ExitUsage = 2;

struct TShowArgs {
    std::vector<std::string> Paths;
    bool Json = false;
    bool Recursive = false;
    bool Quiet = false;  // only the files that could not be read
    TExtensions Extensions;
    std::size_t Jobs = 1;
};

struct TSetArgs {
    std::vector<std::string> Files;
    TMarkRequest Request;
    std::optional<TFlagChange> Change;  // --add or --remove: Request is not used
    bool DryRun = false;
    bool Json = false;
    bool Verbose = false;
    bool Quiet = false;  // only errors: no line for a file done, no summary
    bool NoJournal = false;
    std::size_t Jobs = 1;
};

struct TBatchArgs {
    std::string BatchFile;
    TFlagAction Action = TFlagAction::faTextureFlags;
    bool DryRun = false;
    bool KeepGoing = false;
    bool Json = false;
    bool Verbose = false;
    bool Quiet = false;  // only errors: no line for a file done, no summary
    bool NoJournal = false;
    std::size_t Jobs = 1;  // worker threads with KeepGoing; without it the records run in order
};

// One of Journal, Last and List.
struct TUndoArgs {
    std::string Journal;
    bool Last = false;
    bool List = false;
    bool DryRun = false;
    bool Json = false;
};

int RunShow(const TShowArgs& args, TOutput& out);
int RunSet(const TSetArgs& args, TOutput& out);
int RunBatchFile(const TBatchArgs& args, TOutput& out);
int RunUndo(const TUndoArgs& args, TOutput& out);
