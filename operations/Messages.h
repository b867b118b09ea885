// Every text the operations show the user, in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Messages {

// Open
inline constexpr const char* HiResSet = "Hi-res flag set !";
inline constexpr const char* EffectSet = "Effect hack set !";
inline constexpr const char* TextureSet = "Texture hack set !";
inline constexpr const char* NotMarked = "Not Hacked yet";
inline constexpr const char* NoPalette = "No palette found.";

// Save
inline constexpr const char* EnterSave = "Enter save function.";
inline constexpr const char* FoundPalette = "Found palette chunk.";
inline constexpr const char* Saved = "File Saved.";
std::string TextureSaved(const std::string& name);  // "<name>: File Saved."
std::string MapTooShort(const std::string& name);   // "<name>: Colour map too short, left alone."
inline constexpr const char* ValueOutOfRange = "The flags value must be a positive integer lower than 4096.";
inline constexpr const char* ValueOutOfRangeTitle = "Error";
// A stop request ended a save in its scan.
inline constexpr const char* StoppedNothingWritten = "Stopped: nothing written.";

// Batch
// "<raw name>  Flags:<flags>  Value:<value>"
std::string BatchRecord(const std::string& rawName, std::int32_t flags, std::int32_t value);
std::string NotFound(const std::string& name);  // "<name>: not found."
// "Batch stopped after <done> of <total> records."
std::string BatchStopped(std::size_t done, std::size_t total);

}  // namespace Messages
