// `set --add NAMES` and `--remove NAMES`: some flags changed, each file's
// other flags and value kept. What is written comes from the file's first
// colour map as the save's scan read it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "operations/Action.h"
#include "operations/MarkingOps.h"

struct TFlagChange {
    // The bits to add and to remove under one kind of marking.
    struct TBits {
        std::uint8_t Add = 0, Remove = 0;
    };
    std::optional<TFlagAction> Action;  // --texture or --effect, when given
    std::optional<std::int32_t> Value;  // --value, when given
    // Per kind, when every name given is one of its flags.
    std::optional<TBits> Texture, Effect;

    // The marking for a file whose first colour map is `first`: its own kind
    // with the flags changed and its value kept (or --value's). A file of
    // another kind, or not marked, is refused (std::runtime_error) unless
    // the action and --value were given, which then write a marking of
    // that kind with the flags added.
    TMarkRequest RequestFor(const TColourMap& first) const;
};

// Reads the lists under the action given, or under each kind when none was;
// the error of a list that fits no kind, empty when they fit.
std::string ReadFlagChange(TFlagChange& change, const std::string& add, const std::string& remove);
