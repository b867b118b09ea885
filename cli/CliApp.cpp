#include "cli/CliApp.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

#include "cli/Commands.h"
#include "cli/FlagList.h"
#include "iff/IffReader.h"
#include "operations/IntegerText.h"
#include "operations/Messages.h"
#include "operations/StopSignals.h"
#ifdef PALETTE_FLAGS_TEST_HOOKS
#include "cli/StopHookForTests.h"
#endif

namespace {

constexpr const char* ProgramName = "palette-flags-cli";

// The error, then the help of the command that was being read.
int UsageError(const CLI::App& app, TOutput& out, const std::string& message) {
    out.ErrText(std::string(ProgramName) + ": " + message + "\n\n" + app.help());
    return ExitUsage;
}

struct TActionFlags {
    bool Texture = false, Effect = false, HiRes = false;

    // `set` needs one; `batch` takes at most one, texture by default as in a
    // freshly started window.
    void AddTo(CLI::App& command, bool forBatch) {
        CLI::Option_group* group = command.add_option_group("Action", "What is written");
        if (forBatch) {
            group->add_flag("--texture", Texture, "Texture markings from record bits 1, 2, 4, 8 (the default)");
            group->add_flag("--effect", Effect, "Effect markings from record bits 16, 32, 64, 128");
            group->add_flag("--hires", HiRes, "The hi-res pattern (a 1024x768 source image) into every file");
            group->require_option(0, 1);
        } else {
            group->add_flag("--texture", Texture, "Write a texture marking");
            group->add_flag("--effect", Effect, "Write an effect marking");
            group->add_flag("--hires", HiRes, "Write the hi-res pattern (a 1024x768 source image)");
            group->require_option(1);
        }
    }
    TFlagAction Action() const {
        return Effect ? TFlagAction::faEffectFlags : HiRes ? TFlagAction::faHiRes : TFlagAction::faTextureFlags;
    }
};

int RunCommand(int argc, char** argv, TOutput& out, std::optional<TStopSignals>& stopSignals) {
    CLI::App app{"Show and set the marking in the first colour map of IFF palette files.", ProgramName};
    app.set_version_flag("--version", std::string(ProgramName) + " " + PALETTE_FLAGS_VERSION,
                         "Print the version and exit");
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.require_subcommand(1);
    // Options are --long on every system: on Windows a name from the root
    // ("/data/x.pal") is a path, not a /option. Commands take this from here.
    app.allow_windows_style_options(false);
    app.footer(
        "Exit status: 0 when every file was done, 1 when a file failed or a batch record named no file,\n"
        "2 for a usage error; 130, 143 or 129 when SIGINT, SIGTERM or SIGHUP stopped set or batch\n"
        "between two files. See palette-flags-cli(1).");

    TShowArgs show;
    std::string extensions = "pal";
    CLI::App* showCommand = app.add_subcommand("show", "Print the marking of each file; opens files for reading only");
    showCommand->add_flag("--json", show.Json, "Write JSON Lines, one object per file");
    showCommand->add_flag("--recursive", show.Recursive, "Walk folders; symbolic links below them are not followed");
    showCommand
        ->add_option("--ext", extensions, "The extensions a walk takes, comma-separated, in any case (default pal)")
        ->type_name("LIST");
    showCommand->add_option("PATH", show.Paths, "Palette files, and folders with --recursive")
        ->required()
        ->type_name("");

    TSetArgs set;
    TActionFlags setAction;
    std::string setFlags, setValue;
    CLI::App* setCommand =
        app.add_subcommand("set", "Write one marking into every colour map of each file, as Save does");
    setAction.AddTo(*setCommand, false);
    CLI::Option* flagsOption =
        setCommand->add_option("--flags", setFlags, "Comma-separated flag names or numbers: " + FlagListHelp())
            ->type_name("LIST");
    CLI::Option* valueOption =
        setCommand->add_option("--value", setValue, "The value, 0 to 4095 (default 0); decimal, or hex after $ or 0x")
            ->type_name("N");
    setCommand->add_flag("--dry-run", set.DryRun, "Read and report what would be written; write nothing");
    setCommand->add_flag("--json", set.Json, "Write JSON Lines, one object per file");
    setCommand->add_flag("--verbose", set.Verbose, "Write the window's log lines to standard error");
    setCommand->add_option("FILE", set.Files, "Palette files")->required()->type_name("");

    TBatchArgs batch;
    TActionFlags batchAction;
    CLI::App* batchCommand =
        app.add_subcommand("batch", "Run a batch file of records (flag bits, value, file name) as the window does");
    batchAction.AddTo(*batchCommand, true);
    batchCommand->add_flag("--dry-run", batch.DryRun, "Read and report what would be written; write nothing");
    batchCommand->add_flag("--keep-going", batch.KeepGoing, "Go on past a file that fails");
    batchCommand->add_flag("--json", batch.Json, "Write JSON Lines, one object per file");
    batchCommand->add_flag("--verbose", batch.Verbose, "Write the window's log lines to standard error");
    batchCommand->add_option("BATCHFILE", batch.BatchFile, "The batch file; relative names in it are its folder's")
        ->required()
        ->type_name("");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            std::ostringstream help, error;
            const int status = app.exit(e, help, error);
            out.OutText(help.str());
            out.ErrText(error.str());
            return status;
        }
        return UsageError(app, out, e.what());
    }

    // Every check is done before any file is read.
    if (showCommand->parsed()) {
        show.Extensions.Items = ParseExtensions(extensions);
        if (show.Extensions.Items.empty())
            return UsageError(app, out, "--ext: an empty extension in \"" + extensions + "\"");
    } else if (setCommand->parsed()) {
        set.Request.Action = setAction.Action();
        const bool hiRes = set.Request.Action == TFlagAction::faHiRes;
        if (hiRes && (flagsOption->count() > 0 || valueOption->count() > 0))
            return UsageError(app, out, "--flags and --value do not go with --hires");
        if (flagsOption->count() > 0) {
            const TFlagList flags = ParseFlagList(set.Request.Action, setFlags);
            if (!flags.Error.empty()) return UsageError(app, out, flags.Error);
            set.Request.Flags = flags.Flags;
        }
        if (valueOption->count() > 0) {
            const auto value = TryParseInteger(setValue);
            if (!value) return UsageError(app, out, "--value: " + std::string(EConvertError(setValue).what()));
            if (*value < 0 || *value > MaxMarkValue)
                return UsageError(app, out, "--value " + setValue + ": " + Messages::ValueOutOfRange);
            set.Request.Value = *value;
        }
    } else {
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
    return RunBatchFile(batch, out);
}

}  // namespace

int RunCli(int argc, char** argv) {
    // Made before the output, so that on Windows a close event's handler
    // lets the process end only once the report is flushed.
    std::optional<TStopSignals> stopSignals;
    // Every line, help and usage included, goes out through here.
    TOutput out(stdout, stderr);
    const int status = RunCommand(argc, argv, out, stopSignals);
    if (out.Finish()) return status;
    // Standard error is tried even when it is what failed.
    out.ErrText(std::string(ProgramName) + ": cannot write the report: " + out.FailureText() + "\n");
    out.Finish();
    return ExitFailed;
}
