// A run killed or cut off leaves its journal's last file not marked done:
// the command line and the window both tell of it, naming the undo.
#pragma once

#include <optional>
#include <string>

struct TUnfinishedRun {
    std::string Journal;  // its path
    std::string Command, Started;
};

// The newest journal in the user's state folder that no run still writes,
// when its last file is not marked done; nullopt when it is, or there is
// none, or it cannot be read.
std::optional<TUnfinishedRun> NewestUnfinishedRun();
