// palette-flags-cli: show, set and batch the palette markings from a shell.
#include "cli/CliApp.h"

int main(int argc, char** argv) { return RunCli(argc, argv); }
