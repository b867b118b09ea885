/*
 * Turns the arguments into one filled-in struct and hands it to the command it belongs to. RunCli
 * sets up the stop signals and the output, and RunCommand declares the options, each bound to a
 * field of a local struct that the parse fills in. Unknown commands and misplaced options are
 * caught ahead of CLI11's own parse, and combinations CLI11 was not told about are checked after
 * it. Only when all of that has passed is IffInit called and the command run, so a usage error
 * leaves with ExitUsage before any palette is opened. All text but the double-click message box
 * goes through the one TOutput, whose Finish can still turn a success into ExitFailed.
 */
#include "cli/CliApp.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

#include "cli/Commands.h"
#include "cli/FlagList.h"
#include "cli/Platform.h"
#include "cli/UsageHints.h"
#include "iff/IffReader.h"
#include "operations/IntegerText.h"
#include "operations/Messages.h"
#include "operations/OrderedWork.h"
#include "operations/StopSignals.h"
#ifdef PALETTE_FLAGS_TEST_HOOKS
#include "cli/StopHookForTests.h"
#endif

namespace {

constexpr const char* ProgramName = "palette-flags-cli";

// Has to match the add_subcommand calls in RunCommand. A command left out here is refused as
// unknown before CLI11 sees it, and a name here without a subcommand would make app.get_subcommand
// throw outside the try block.
const std::vector<std::string> CommandNames = {"show", "set", "batch", "undo"};

// Windows has no manual pages.
#ifdef _WIN32
#define MoreHelp "See README.md beside the program, or palette-flags-cli COMMAND --help."
#else
// A macro and not a constant, because the footer joins it to the string literals around it at
// compile time.
#define MoreHelp "See palette-flags-cli(1)."
#endif

constexpr const char* DoubleClickNote =
    "palette-flags-cli is a command-line program: it runs in a Command Prompt or PowerShell window.\n\n"
    "Open one in the folder of your palettes and type, for example:\n\n"
    "    palette-flags-cli show *.pal\n"
    "    palette-flags-cli set --texture --flags specular texture.pal\n"
    "    palette-flags-cli batch list.txt\n\n"
    "palette-flags-cli --help tells every command; the window, palette-flags, does the same with buttons.";

// One line: the error, and where the help of the command being read is.
int UsageError(TOutput& out, const std::string& message, const std::string& command = {}) {
    // With the command "show", the message "PATH is required" becomes "palette-flags-cli: PATH is
    // required. See palette-flags-cli show --help." The full stop is added only where the message
    // does not already end its own sentence.
    std::string line = std::string(ProgramName) + ": " + message;
    if (!line.ends_with('.') && !line.ends_with('?')) line += '.';
    line.append(" See ").append(ProgramName);
    if (!command.empty()) line.append(" ").append(command);
    out.Note(line + " --help.");
    return ExitUsage;
}

// The command the arguments name: the first that is not an option.
std::string CommandOf(const std::vector<std::string>& args) {
    // Starts at 1 to pass over the program's name. The options of the root, --help and --version,
    // take no value, so a word without a dash in front of the command cannot belong to one of
    // them.
    for (std::size_t i = 1; i < args.size(); ++i)
        if (!args[i].starts_with('-')) return args[i];
    // With no command named, RunCommand skips its two checks before the parse and leaves it to
    // CLI11 to answer --help or --version, or to complain that a subcommand is needed.
    return {};
}

// "help" and "help COMMAND" are --help and COMMAND --help; on Windows "/?"
// is --help too, as every program there answers it.
std::vector<std::string> AsHelpAsked(std::vector<std::string> args) {
#ifdef _WIN32
    for (std::string& arg : args)
        if (arg == "/?") arg = "--help";
#endif
    // The size counts the program's name: {program, help} becomes {program, --help}, and {program,
    // help, set} becomes {program, set, --help}. With more words "help" stays where it is and is
    // then reported as an unknown command.
    if (args.size() >= 2 && args.size() <= 3 && args[1] == "help") {
        args.erase(args.begin() + 1);
        args.push_back("--help");
    }
    return args;
}

// The action options of one command. CLI11 keeps references to these fields and writes them during
// the parse, so the object must stay in place until the parse is over.
struct TActionFlags {
    bool Texture = false, Effect = false, HiRes = false;
    // Tells an explicit --texture from no choice at all, which Action() cannot, as it returns
    // faTextureFlags for both.
    bool Given() const { return Texture || Effect || HiRes; }

    // `set` needs one; `batch` takes at most one, texture by default as in a
    // freshly started window.
    void AddTo(CLI::App& command, bool forBatch) {
        // The group exists for its require_option(0, 1): two kinds given together become a parse
        // error, while none is let through.
        CLI::Option_group* group = command.add_option_group("Action", "What is written");
        if (forBatch) {
            group->add_flag("--texture", Texture, "Texture markings from record bits 1, 2, 4, 8 (the default)");
            group->add_flag("--effect", Effect, "Effect markings from record bits 16, 32, 64, 128");
            group->add_flag("--hires", HiRes, "The hi-res pattern (a 1024x768 source image) into every file");
            group->require_option(0, 1);
        } else {
            // --add and --remove may go without one (RunCommand checks).
            group->add_flag("--texture", Texture, "Write a texture marking");
            group->add_flag("--effect", Effect, "Write an effect marking");
            group->add_flag("--hires", HiRes, "Write the hi-res pattern (a 1024x768 source image)");
            group->require_option(0, 1);
        }
    }
    // The group lets at most one field be true, so the order of the tests does not matter after a
    // successful parse.
    TFlagAction Action() const {
        return Effect ? TFlagAction::faEffectFlags : HiRes ? TFlagAction::faHiRes : TFlagAction::faTextureFlags;
    }
};

// --jobs N, -j N: the files done at once; the cores by default.
void AddJobsOption(CLI::App& command, std::size_t& jobs, const std::string& help) {
    // Set before the option is declared, so the default stands when -j is absent. PositiveNumber
    // refuses 0, so a command is not handed a job count of zero from here.
    jobs = DefaultJobs();
    command.add_option("-j,--jobs", jobs, help)->type_name("N")->check(CLI::PositiveNumber);
}

// Returns the exit status. The argument structs and strings below are locals that CLI11 writes
// through references, so they have to be declared before the parse and outlive it. The caller owns
// stopSignals, and it is filled only for the commands that may write.
int RunCommand(const std::vector<std::string>& givenArgs, TOutput& out, std::optional<TStopSignals>& stopSignals) {
    CLI::App app{"Show and set the marking in the first colour map of IFF palette files.", ProgramName};
    app.set_version_flag("--version", std::string(ProgramName) + " " + PALETTE_FLAGS_VERSION,
                         "Print the version and exit");
    app.set_help_flag("-h,--help", "Print this help and exit");
    // Exactly one subcommand must be given. The dispatch at the end relies on it: when neither
    // show, set nor undo was parsed, it must be batch.
    app.require_subcommand(1);
    // Options are --long on every system: on Windows a name from the root
    // ("/data/x.pal") is a path, not a /option. Commands take this from here.
    app.allow_windows_style_options(false);
    app.footer(
        "Exit status: 0 when every file was done, 1 when a file failed or a batch record named no file,\n"
        "2 for a usage error; 130, 143 or 129 when SIGINT, SIGTERM or SIGHUP stopped set or batch\n"
        "between two files. " MoreHelp);

    TShowArgs show;
    // The default is text, like a typed --ext, so both pass through the same ParseExtensions call
    // below.
    std::string extensions = "pal";
    CLI::App* showCommand = app.add_subcommand("show", "Print the marking of each file; opens files for reading only");
    showCommand->add_flag("--json", show.Json, "Write JSON Lines, one object per file");
    showCommand->add_flag("-r,--recursive", show.Recursive, "Walk folders; symbolic links below them are not followed");
    showCommand->add_flag("-q,--quiet", show.Quiet, "Only the files that could not be read");
    AddJobsOption(*showCommand, show.Jobs,
                  "Files read at once (default: the cores); the report stays in the order of the walk");
    showCommand
        ->add_option("--ext", extensions, "The extensions a walk takes, comma-separated, in any case (default pal)")
        ->type_name("LIST");
    showCommand
        ->add_option(
            "PATH", show.Paths,
            "Palette files, and folders with --recursive; none or - reads names from standard input, one a line")
        ->type_name("");

    TSetArgs set;
    TActionFlags setAction;
    std::string setFlags, setValue;
    CLI::App* setCommand =
        app.add_subcommand("set", "Write one marking into every colour map of each file, as Save does");
    setAction.AddTo(*setCommand, false);
    // The option pointers are kept for their count(), which says whether the option was given. The
    // bound string alone cannot, since it is empty when the option is absent.
    CLI::Option* flagsOption =
        setCommand->add_option("--flags", setFlags, "Comma-separated flag names or numbers: " + FlagListHelp())
            ->type_name("LIST");
    std::string addFlags, removeFlags;
    CLI::Option* addOption =
        setCommand
            ->add_option("--add", addFlags,
                         "Flags to set, names or numbers as --flags takes them; each file keeps its other flags and "
                         "value (and its kind, without --texture or --effect)")
            ->type_name("LIST");
    CLI::Option* removeOption =
        setCommand->add_option("--remove", removeFlags, "Flags to clear, as --add; each file keeps the others")
            ->type_name("LIST");
    CLI::Option* valueOption =
        setCommand->add_option("--value", setValue, "The value, 0 to 4095 (default 0); decimal, or hex after $ or 0x")
            ->type_name("N");
    setCommand->add_flag("-n,--dry-run", set.DryRun, "Read and report what would be written; write nothing");
    setCommand->add_flag("--json", set.Json, "Write JSON Lines, one object per file");
    // Kept so that --quiet can name it in excludes: the two together are a parse error.
    CLI::Option* setVerbose =
        setCommand->add_flag("-v,--verbose", set.Verbose, "Write the window's log lines to standard error");
    setCommand->add_flag("-q,--quiet", set.Quiet, "Only errors: no line for a file done, no summary")
        ->excludes(setVerbose);
    setCommand->add_flag("--no-journal", set.NoJournal, "Write no undo journal");
    AddJobsOption(*setCommand, set.Jobs,
                  "Files done at once (default: the cores); the report stays in the order of the arguments");
    setCommand->add_option("FILE", set.Files, "Palette files")->required()->type_name("");

    TBatchArgs batch;
    TActionFlags batchAction;
    CLI::App* batchCommand =
        app.add_subcommand("batch", "Run a batch file of records (flag bits, value, file name) as the window does");
    batchAction.AddTo(*batchCommand, true);
    batchCommand->add_flag("-n,--dry-run", batch.DryRun, "Read and report what would be written; write nothing");
    batchCommand->add_flag("-k,--keep-going", batch.KeepGoing, "Go on past a file that fails");
    batchCommand->add_flag("--json", batch.Json, "Write JSON Lines, one object per file");
    CLI::Option* batchVerbose =
        batchCommand->add_flag("-v,--verbose", batch.Verbose, "Write the window's log lines to standard error");
    batchCommand->add_flag("-q,--quiet", batch.Quiet, "Only errors: no line for a file done, no summary")
        ->excludes(batchVerbose);
    batchCommand->add_flag("--no-journal", batch.NoJournal, "Write no undo journal");
    AddJobsOption(*batchCommand, batch.Jobs,
                  "With --keep-going, files done at once (default: the cores); the report stays in record order. "
                  "Without it the records run one by one, so that none after a failing one is written");
    batchCommand
        ->add_option("BATCHFILE", batch.BatchFile,
                     "The batch file; relative names in it are its folder's. - reads it from standard input, "
                     "relative names then from the working folder")
        ->required()
        ->type_name("");

    TUndoArgs undo;
    CLI::App* undoCommand =
        app.add_subcommand("undo", "Put back what a run wrote, from its journal, into each file that still holds it");
    undoCommand->add_flag("--last", undo.Last, "The newest journal");
    undoCommand->add_flag("--list", undo.List, "List the journals: time, command, files and colour maps");
    undoCommand->add_flag("-n,--dry-run", undo.DryRun, "Read and report what would be put back; write nothing");
    undoCommand->add_flag("--json", undo.Json, "Write JSON Lines, one object per file");
    undoCommand->add_option("JOURNAL", undo.Journal, "A journal, as undo --list names it")->type_name("");

    const std::vector<std::string> args = AsHelpAsked(givenArgs);
    const std::string command = CommandOf(args);
    const auto isCommand = [](const std::string& name) {
        return std::find(CommandNames.begin(), CommandNames.end(), name) != CommandNames.end();
    };
    // Comes before the parse so that the message can name the word typed and add a suggestion. It
    // also guarantees that get_subcommand below is asked only for a name in CommandNames.
    if (!command.empty() && !isCommand(command))
        return UsageError(out, "unknown command \"" + command + "\"" + DidYouMean(command, CommandNames));
    if (!command.empty()) {
        const auto at = std::find(args.begin(), args.end(), command);
        // Gets the arguments that follow the command word: for "set --flags 1 a.pal" these are
        // "--flags", "1" and "a.pal". It has to run before the parse, whose own error would
        // otherwise be the one reported.
        if (const auto misplaced = MisplacedOption(app, *app.get_subcommand(command), {at + 1, args.end()}))
            return UsageError(out, *misplaced, command);
    }

    try {
        // CLI11 reads them back to front.
        std::vector<std::string> reversed(args.rbegin(), args.rend() - 1);
        // The range ends at rend() - 1 to leave out the program's name: {program, show, a.pal} is
        // passed as {a.pal, show}.
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // CLI11 throws for --help and --version too, with the exit code Success. app.exit then
        // writes their text into the string streams, so that it reaches the user through TOutput
        // like everything else.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            std::ostringstream help, error;
            const int status = app.exit(e, help, error);
            out.OutText(help.str());
            out.ErrText(error.str());
            return status;
        }
        return UsageError(out, e.what(), command);
    }

    // Every check is done before any file is read.
    if (showCommand->parsed()) {
        // Names are not typed at a terminal one by one.
        if (show.Paths.empty() && IsTerminal(stdin)) return UsageError(out, "PATH is required", "show");
        show.Extensions.Items = ParseExtensions(extensions);
        if (show.Extensions.Items.empty())
            return UsageError(out, "--ext: an empty extension in \"" + extensions + "\"", "show");
    } else if (setCommand->parsed()) {
        // When only --add or --remove was given this is faTextureFlags merely by default. The
        // change built below leaves its Action empty in that case, and set.Change is what counts
        // then.
        set.Request.Action = setAction.Action();
        const bool hiRes = set.Request.Action == TFlagAction::faHiRes;
        const bool changing = addOption->count() > 0 || removeOption->count() > 0;
        if (!setAction.Given() && !changing)
            return UsageError(out, "one of --texture, --effect, --hires is required (or --add, --remove)", "set");
        // Also keeps faHiRes away from ReadFlagChange, which treats any action other than
        // faTextureFlags as the effect kind.
        if (hiRes && (flagsOption->count() > 0 || valueOption->count() > 0 || changing))
            return UsageError(out, "--flags, --add, --remove and --value do not go with --hires", "set");
        if (changing && flagsOption->count() > 0)
            return UsageError(out, "--flags sets every flag; it does not go with --add or --remove", "set");
        if (flagsOption->count() > 0) {
            // Read only now because the list is interpreted under the action, which is not known
            // until the whole command line has been parsed.
            const TFlagList flags = ParseFlagList(set.Request.Action, setFlags);
            if (!flags.Error.empty()) return UsageError(out, flags.Error, "set");
            set.Request.Flags = flags.Flags;
        }
        if (valueOption->count() > 0) {
            // Text that is no integer and an integer out of range get different messages.
            // EConvertError is built here only for its wording and is not thrown. Both ends of the
            // range, 0 and MaxMarkValue, are accepted.
            const auto value = TryParseInteger(setValue);
            if (!value) return UsageError(out, "--value: " + std::string(EConvertError(setValue).what()), "set");
            if (*value < 0 || *value > MaxMarkValue)
                return UsageError(out, "--value " + setValue + ": " + Messages::ValueOutOfRange, "set");
            set.Request.Value = *value;
        }
        if (changing) {
            TFlagChange change;
            // Action and Value are filled only when the user gave them. Left empty, they make
            // RequestFor keep each file's own kind and value, so copying the defaults of
            // set.Request here would overwrite values the user wanted kept.
            if (setAction.Given()) change.Action = set.Request.Action;
            if (valueOption->count() > 0) change.Value = set.Request.Value;
            // The names are resolved once, before any file is read, so a misspelt flag is a usage
            // error and not a failure repeated for each file.
            const std::string error = ReadFlagChange(change, addFlags, removeFlags);
            if (!error.empty()) return UsageError(out, error, "set");
            set.Change = change;
        }
    } else if (undoCommand->parsed()) {
        // Counts the ways a journal was chosen: "--last --list" gives 2 and no choice gives 0, and
        // both are refused.
        if (int(!undo.Journal.empty()) + int(undo.Last) + int(undo.List) != 1)
            return UsageError(out, "one of JOURNAL, --last and --list is required", "undo");
    } else {
        // Nothing more to check: the option group has already limited the action to one, and with
        // none given Action() returns texture.
        batch.Action = batchAction.Action();
    }

    IffInit();
    if (showCommand->parsed()) return RunShow(show, out);
    // Writing runs finish or put back the file under way when told to stop;
    // show writes nothing, so a signal may end it at once.
    stopSignals.emplace();
#ifdef PALETTE_FLAGS_TEST_HOOKS
    InstallStopHookForTests();
#endif
    if (setCommand->parsed()) return RunSet(set, out);
    if (undoCommand->parsed()) return RunUndo(undo, out);
    return RunBatchFile(batch, out);
}

}  // namespace

int RunCli(int argc, char** argv) {
    // A double click would show the usage in a console that closes at once.
    if (argc <= 1 && StartedOutsideAConsole()) {
        ShowMessageBox(DoubleClickNote);
        return ExitUsage;
    }
    // Made before the output, so that on Windows a close event's handler
    // lets the process end only once the report is flushed.
    std::optional<TStopSignals> stopSignals;
    // Every line, help and usage included, goes out through here.
    TOutput out(stdout, stderr);
    // The program's name stays in as element 0, which is why CommandOf starts at 1 and the parse
    // drops it.
    const int status = RunCommand({argv, argv + argc}, out, stopSignals);
    // A report that could not be written overrides the command's own status: even a run that
    // returned ExitDone ends with ExitFailed.
    if (out.Finish()) return status;
    // Standard error is tried even when it is what failed.
    out.ErrText(std::string(ProgramName) + ": cannot write the report: " + out.FailureText() + "\n");
    // The result is not looked at, since the status is already a failure.
    out.Finish();
    return ExitFailed;
}
