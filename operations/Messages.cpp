/*
 * Builds the messages that carry names or numbers, by plain joining.
 */
#include "operations/Messages.h"

namespace Messages {

std::string TextureSaved(const std::string& name) { return name + ": File Saved."; }

std::string MapTooShort(const std::string& name) { return name + ": Colour map too short, left alone."; }

// Two blanks part the fields: "a.iff", 3 and 20 give "a.iff  Flags:3  Value:20". The name is put
// in unchanged.
std::string BatchRecord(const std::string& rawName, std::int32_t flags, std::int32_t value) {
    return rawName + "  Flags:" + std::to_string(flags) + "  Value:" + std::to_string(value);
}

std::string NotFound(const std::string& name) { return name + ": not found."; }

std::string BatchStopped(std::size_t done, std::size_t total) {
    return "Batch stopped after " + std::to_string(done) + " of " + std::to_string(total) + " records.";
}

}  // namespace Messages
