// What a usage error tells beyond CLI11's message: the command or option
// that was likely meant, and an option given to the wrong command.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

// The name closest to `word` by edit distance (a swap of two neighbours
// counts as one edit), when it is close enough to be a likely slip.
std::optional<std::string> ClosestName(std::string_view word, const std::vector<std::string>& names);

// `; did you mean "NAME"?` for the closest name, or nothing.
std::string DidYouMean(std::string_view word, const std::vector<std::string>& names);

// The long and short option names of a command, its option groups' included.
std::vector<std::string> OptionNames(const CLI::App& command);

// The first option in `args` (a command's arguments) that the command does
// not have, and the message that tells of it: "--flags is an option of set,
// not of batch", or "unknown option "--flgs" for set; did you mean
// "--flags"?". Values of the command's options and everything after "--"
// are not looked at. Nothing when every option is the command's.
std::optional<std::string> MisplacedOption(const CLI::App& root, const CLI::App& command,
                                           const std::vector<std::string>& args);
