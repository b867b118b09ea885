/*
 * Finds what to suggest for a name or option the command line does not know. ClosestName compares
 * a word with the known names by edit distance, and DidYouMean words the result. MisplacedOption
 * looks for the first option the command lacks, names the other commands that have it, and falls
 * back on DidYouMean when none does.
 */
#include "cli/UsageHints.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstddef>

namespace {

// Optimal string alignment distance: insertions, deletions, substitutions
// and swaps of neighbours, one edit each.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // d[i][j] is the distance between the first i characters of a and the first j of b. Row 0 and
    // column 0 compare with an empty string. Each cell needs those above and to the left, hence
    // the order of the loops.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap adds 1 to the cell two back on both sides: "jsno" is 1 from "json", where two
            // substitutions would make 2. The tests on i and j keep the indices in range.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

std::string_view WithoutDashes(std::string_view name) {
    while (name.starts_with('-')) name.remove_prefix(1);
    return name;
}

void AddOptionNames(const CLI::App& command, std::vector<std::string>& names) {
    for (const CLI::Option* option : command.get_options()) {
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
        for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    }
    // Option groups are nameless subcommands.
    for (const CLI::App* group : command.get_subcommands([](const CLI::App* a) { return a->get_name().empty(); }))
        AddOptionNames(*group, names);
}

// Looks through the command's own options, then its nameless groups. check_name expects the name
// with its dashes.
const CLI::Option* FindOption(const CLI::App& command, const std::string& name) {
    for (const CLI::Option* option : command.get_options())
        if (option->check_name(name)) return option;
    for (const CLI::App* group : command.get_subcommands([](const CLI::App* a) { return a->get_name().empty(); }))
        if (const CLI::Option* option = FindOption(*group, name)) return option;
    return nullptr;
}

// An option whose value may be left out has a minimum of 0 and counts as taking none.
bool TakesValue(const CLI::Option& option) { return option.get_items_expected_min() > 0; }

}  // namespace

// A tie keeps the earlier name. The dashes do not count: "--jsn" has 3 letters, so 1 edit is
// accepted, while 2 are refused, as 2 * 2 > 3.
std::optional<std::string> ClosestName(std::string_view word, const std::vector<std::string>& names) {
    const std::string_view bare = WithoutDashes(word);
    std::optional<std::string> best;
    std::size_t bestDistance = 0;
    for (const std::string& name : names) {
        const std::size_t distance = EditDistance(bare, WithoutDashes(name));
        if (!best || distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    // Two edits in a long word are a slip; in a word of two letters, another word.
    if (!best || bestDistance == 0 || bestDistance > 2 || bestDistance * 2 > bare.size()) return std::nullopt;
    return best;
}

std::string DidYouMean(std::string_view word, const std::vector<std::string>& names) {
    const std::optional<std::string> name = ClosestName(word, names);
    return name ? "; did you mean \"" + *name + "\"?" : std::string();
}

std::vector<std::string> OptionNames(const CLI::App& command) {
    std::vector<std::string> names;
    AddOptionNames(command, names);
    return names;
}

std::optional<std::string> MisplacedOption(const CLI::App& root, const CLI::App& command,
                                           const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") return std::nullopt;
        // "-" is a name (standard input); "-rn" is short flags together.
        if (arg.size() < 2 || arg[0] != '-') continue;
        // "--jobs=4" becomes "--jobs"; without "=" the whole argument stays.
        std::string name = arg.substr(0, arg.find('='));
        // A single dash keeps one letter, so "-rn" is looked up as "-r" alone.
        if (name[1] != '-') name.resize(2);
        if (const CLI::Option* option = FindOption(command, name)) {
            // The value is the next argument, and is skipped lest one that starts with a dash be
            // taken for an option. In "--jobs=4" or "-j4" it is attached, so name differs from arg
            // and nothing is skipped.
            if (TakesValue(*option) && name == arg) ++i;
            continue;
        }
        std::vector<std::string> owners;
        // The empty filter gives all the subcommands, not just those parsed.
        for (const CLI::App* other : root.get_subcommands({}))
            if (other != &command && FindOption(*other, name)) owners.push_back(other->get_name());
        if (!owners.empty()) {
            std::string of = owners[0];
            for (std::size_t k = 1; k < owners.size(); ++k) of += " and " + owners[k];
            return name + " is an option of " + of + ", not of " + command.get_name();
        }
        return "unknown option \"" + name + "\" for " + command.get_name() + DidYouMean(name, OptionNames(command));
    }
    return std::nullopt;
}
