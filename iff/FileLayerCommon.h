// What the file layer's two implementations share; for them only.
#pragma once

#include <cstddef>
#include <string>

#include "iff/FileLayer.h"

// 0, or the errno an injected fault asks a call to fail with.
int InjectedFileError(TFileCall call, std::size_t& count);
// Counts bytes asked of a read call, for ReadBytesAskedForTests.
void NoteReadBytesAsked(std::size_t count);
// Counts one system call, for SystemCallsForTests.
void NoteSystemCall();
// Raises "Invalid filename" for a name no file can have: empty, or holding a
// NUL byte (which would denote a shorter name, not this one).
void CheckFileName(const std::string& name);
