// Times the first paint of several programs started in turn, as job 4 of
// palette_bench does, so that two builds of the window can be set against
// the bare windows in one run. Each argument is a command, its words split
// at spaces; the first argument is the number of rounds.
// Usage: first_paint_compare 15 OLD/first_paint_window NEW/first_paint_window
//            "first_paint_bare --label" first_paint_bare
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bench/Spawn.h"

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_paint_compare ROUNDS COMMAND...\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    std::vector<std::vector<std::string>> commands;
    for (int i = 2; i < argc; ++i) {
        std::istringstream words(argv[i]);
        std::vector<std::string>& command = commands.emplace_back();
        for (std::string word; words >> word;) command.push_back(word);
    }
    std::vector<std::vector<double>> times(commands.size());
    for (int round = 0; round < rounds; ++round)
        for (std::size_t c = 0; c < commands.size(); ++c) {
            const TSpawned run = Spawn(commands[c]);
            times[c].push_back(double(std::stoll(run.Output) - run.StartNs) / 1e6);
        }
    // Each median against the last command's.
    std::vector<double> medians;
    for (std::vector<double>& t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t[t.size() / 2]);
    }
    for (std::size_t c = 0; c < commands.size(); ++c)
        std::printf("%-50s median %7.2f ms  min %7.2f  max %7.2f  %.2fx the last\n", argv[c + 2], medians[c],
                    times[c].front(), times[c].back(), medians[c] / medians.back());
    return 0;
}
