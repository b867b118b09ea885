// The manual page and the bash completion know every option the program
// has, and the completion completes commands, options and flag names.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>

#include "tests/cli/CliRun.h"
#include "tests/support/TempDir.h"

namespace {

std::set<std::string> LongOptions(const std::string& help) {
    static const std::regex option(R"((--[a-z][a-z-]*))");
    std::set<std::string> options;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
        options.insert((*it)[1]);
    return options;
}

std::string Escaped(std::string option) {  // as roff writes it
    std::string roff;
    for (char c : option) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    return roff;
}

TEST(DocsTest, TheManualPageAndTheCompletionNameEveryOption) {
    const std::string man = ReadWholeFile(MAN_PAGE);
    const std::string completion = ReadWholeFile(COMPLETION);
    for (const char* command : {"show", "set", "batch"}) {
        const std::set<std::string> options = LongOptions(RunCli({command, "--help"}).Out);
        ASSERT_GE(options.size(), 3u) << command;
        for (const std::string& option : options) {
            EXPECT_NE(man.find(Escaped(option)), std::string::npos) << command << " " << option;
            EXPECT_NE(completion.find(option), std::string::npos) << command << " " << option;
        }
    }
    for (const std::string& option : LongOptions(RunCli({"--help"}).Out))
        EXPECT_NE(man.find(Escaped(option)), std::string::npos) << option;
}

#ifndef _WIN32
// Bash completion is for Linux shells, and needs bash.

constexpr const char* BashCompletion = "/usr/share/bash-completion/bash_completion";

// What the completion offers for a command line whose last word is being
// typed, one a line, sorted; with bash-completion loaded first when
// `withBashCompletion`, as an interactive shell has it.
std::string Offered(const std::string& words, const std::string& workingDir, bool withBashCompletion) {
    TempDir scratch;
    const std::string load = withBashCompletion ? std::string(". '") + BashCompletion + "'\n" : std::string();
    const std::string script = scratch.Write("complete.sh", "cd '" + workingDir + "' || exit 1\n" + load +
                                                                ". '" COMPLETION
                                                                "'\n"
                                                                "COMP_WORDS=(" +
                                                                words +
                                                                ")\n"
                                                                "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                                                                "_palette_flags_cli\n"
                                                                "printf '%s\\n' \"${COMPREPLY[@]}\" | sort\n");
    std::FILE* pipe = ::popen(("bash '" + script + "'").c_str(), "r");
    if (!pipe) return "(no bash)";
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
    return out;
}

// The same, the words after one another, each followed by a blank.
std::string Complete(const std::string& words, const std::string& workingDir) {
    std::string out = Offered(words, workingDir, false);
    for (char& c : out)
        if (c == '\n') c = ' ';
    return out;
}

TEST(DocsTest, TheCompletionOffersWhatFitsTheWordTyped) {
    TempDir dir;
    dir.Write("one.pal", "");
    dir.Write("other.txt", "");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"palette-flags-cli ''", "--help --version batch set show "},
        {"palette-flags-cli s", "set show "},
        {"palette-flags-cli show --r", "--recursive "},
        {"palette-flags-cli set --e", "--effect "},
        {"palette-flags-cli batch --k", "--keep-going "},
        {"palette-flags-cli set --texture --flags ''", "flag3 flag4 replacement specular "},
        {"palette-flags-cli set --effect --flags b", "bloom "},
        {"palette-flags-cli set --effect --flags bloom,a", "bloom,additive "},
        {"palette-flags-cli set --hires o", "one.pal other.txt "},
    };
    for (const auto& [words, expected] : cases) EXPECT_EQ(Complete(words, dir.Path()), expected) << words;
}

// A name with blanks is one word, through bash-completion's file completion
// as `ls` has it, and without bash-completion too.
TEST(DocsTest, ANameWithBlanksCompletesAsOneWord) {
    TempDir dir;
    std::filesystem::create_directory(PathOfUtf8(dir.PathOf("my mods")));
    dir.Write("my mods/a b.pal", "");
    dir.Write("my list.txt", "");
    const bool haveBashCompletion = std::filesystem::exists(BashCompletion);
    for (const bool withBashCompletion : {false, true}) {
        if (withBashCompletion && !haveBashCompletion) continue;
        EXPECT_EQ(Offered("palette-flags-cli show my", dir.Path(), withBashCompletion), "my list.txt\nmy mods\n")
            << withBashCompletion;
        EXPECT_EQ(Offered("palette-flags-cli batch --dry-run my", dir.Path(), withBashCompletion),
                  "my list.txt\nmy mods\n")
            << withBashCompletion;
    }
    if (!haveBashCompletion) GTEST_SKIP() << "bash-completion is not installed (scripts/install-deps.sh test)";
}
#endif

}  // namespace
