// The reader's slot table from the inside: the slots handed out and the
// file behind each.
#pragma once

#include "iff/IffReader.h"
#include "iff/SlotFile.h"

// The taken slot; anything else is a caller's bug (std::logic_error).
TIffSlot& TakenSlot(int slot);
TSlotFile& SlotFileOf(int slot);

// Runs body(slot, file) on the slot's file, confirmed to be what the slot's
// name denotes now; a failure closes the file, so nothing stays open on an
// error path but a file written since the scan, kept for a put-back until
// the slot scans afresh or is given back.
template <class F>
auto WithSlotFile(int slot, F&& body) {
    TIffSlot& s = TakenSlot(slot);
    TSlotFile& file = SlotFileOf(slot);
    try {
        file.Confirm(s.FileName, s.Access == TIffAccess::ReadOnly ? TFile::TMode::ReadOnly : TFile::TMode::ReadWrite);
        return body(s, file);
    } catch (...) {
        file.Drop();
        throw;
    }
}
