#include "iff/SlotTable.h"

#include <atomic>

#include "iff/IffMessages.h"

std::array<TIffSlot, MaxIffSlots + 1> IffSlots{};

namespace {
std::array<TSlotFile, MaxIffSlots + 1> SlotFiles;
// A slot is taken by setting its flag, and given back by clearing it once
// its entries are reset: no lock shared by every open and close, so that
// workers opening files at once do not wait on each other. A taken slot is
// its taker's alone.
std::array<std::atomic<bool>, MaxIffSlots + 1> Taken{};

TIffSlot FreeSlot() { return TIffSlot{.FileName = {}, .Free = true}; }
}  // namespace

TIffSlot& TakenSlot(int slot) {
    if (slot < 1 || slot > MaxIffSlots || IffSlots[slot].Free)
        throw std::logic_error("IffReader: slot " + std::to_string(slot) + " is not taken");
    return IffSlots[slot];
}

TSlotFile& SlotFileOf(int slot) { return SlotFiles[slot]; }

void IffInit() {
    for (auto& slot : IffSlots) slot = FreeSlot();
    for (auto& file : SlotFiles) file.Reset();
    for (auto& taken : Taken) taken.store(false, std::memory_order_release);
}

int IffOpen(const std::string& name, TIffAccess access) {
    for (int i = 1; i <= MaxIffSlots; ++i) {
        if (!Taken[i].load(std::memory_order_relaxed) && !Taken[i].exchange(true, std::memory_order_acquire)) {
            IffSlots[i] = TIffSlot{.FileName = name, .Free = false, .Pos = 0, .Access = access};
            SlotFiles[i].Reset();
            return i;
        }
    }
    throw EIffReader_NoFreeFileHandles(NoFreeFileHandlesText(name));
}

int IffOpenFile(const std::string& name, TFile file) {
    const int slot = IffOpen(name, TIffAccess::ReadOnly);
    SlotFiles[slot].Adopt(std::move(file));
    return slot;
}

int IffOpenHeld(const std::string& name, TIffAccess access, const TFileIdentity* looked) {
    const int slot = IffOpen(name, access);
    SlotFiles[slot].Hold(looked);
    return slot;
}

void IffClose(int slot) {
    if (slot < 1 || slot > MaxIffSlots) return;
    IffSlots[slot] = FreeSlot();
    SlotFiles[slot].Reset();
    Taken[slot].store(false, std::memory_order_release);
}

void IffRewind(int slot) {
    TakenSlot(slot).Pos = 0;
    SlotFiles[slot].ForgetScan();
}
