// The manual page and the bash completion know every option the program
// has, and the completion completes commands, options and flag names.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>

#include "CliRun.h"
#include "TempDir.h"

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

// What the completion offers for a command line whose last word is being typed.
std::string Complete(const std::string& words, const std::string& workingDir) {
    TempDir scratch;
    const std::string script =
        scratch.Write("complete.sh", "cd '" + workingDir +
                                         "' || exit 1\n. '" COMPLETION
                                         "'\n"
                                         "COMP_WORDS=(" +
                                         words +
                                         ")\n"
                                         "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                                         "_palette_flags_cli\n"
                                         "printf '%s\\n' \"${COMPREPLY[@]}\" | sort | tr '\\n' ' '\n");
    std::FILE* pipe = ::popen(("bash '" + script + "'").c_str(), "r");
    if (!pipe) return "(no bash)";
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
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
#endif

}  // namespace
