#include "operations/Messages.h"

namespace Messages {

std::string TextureSaved(const std::string& name) { return name + ": File Saved."; }

std::string MapTooShort(const std::string& name) { return name + ": Colour map too short, left alone."; }

std::string BatchRecord(const std::string& rawName, std::int32_t flags, std::int32_t value) {
    return rawName + "  Flags:" + std::to_string(flags) + "  Value:" + std::to_string(value);
}

std::string NotFound(const std::string& name) { return name + ": not found."; }

}  // namespace Messages
