// A state folder of the test's own for the program's undo journals: this
// process's XDG_STATE_HOME (LOCALAPPDATA on Windows) names it while the
// object lives, never the user's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

class TPrivateStateHome {
public:
    TPrivateStateHome();
    ~TPrivateStateHome();
    TPrivateStateHome(const TPrivateStateHome&) = delete;
    TPrivateStateHome& operator=(const TPrivateStateHome&) = delete;

    const std::string& Path() const { return dir_.Path(); }
    // The journals written there, oldest first.
    std::vector<std::string> Journals() const;
    // Names another folder (or a file) as the state folder from now on.
    void Point(const std::string& path);

private:
    TempDir dir_;
    std::optional<std::string> before_;
};
