// The reader's own errors. Each message begins with the class name and ": ".
#pragma once

#include <stdexcept>

class EIffReader_NoFreeFileHandles : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
class EIffReader_ErrorInForm : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
class EIffReader_ErrorInChunk : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A byte position or a header beyond the 32-bit offsets of the format.
class EIffReader_OffsetOutOfRange : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A write refused because the name no longer denotes the file, as it was,
// in which the slot's scan found the chunk.
class EIffReader_FileChanged : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
