// palette-flags-cli: show, set and batch the palette markings from a shell.
#include <string>
#include <vector>

#include "cli/CliApp.h"
#include "cli/Platform.h"

int main(int argc, char** argv) {
    UseBinaryStreams();
    std::vector<std::string> args = Utf8Arguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    return RunCli(static_cast<int>(args.size()), pointers.data());
}
