#include "iff/SlotTable.h"

#include <mutex>

#include "iff/IffMessages.h"

std::array<TIffSlot, MaxIffSlots + 1> IffSlots{};

namespace {
std::array<TSlotFile, MaxIffSlots + 1> SlotFiles;
// Slots are taken and given back under this; a taken slot is its taker's
// alone, used without it.
std::mutex Taking;

TIffSlot FreeSlot() { return TIffSlot{.FileName = {}, .Free = true}; }
}  // namespace

TIffSlot& TakenSlot(int slot) {
    if (slot < 1 || slot > MaxIffSlots || IffSlots[slot].Free)
        throw std::logic_error("IffReader: slot " + std::to_string(slot) + " is not taken");
    return IffSlots[slot];
}

TSlotFile& SlotFileOf(int slot) { return SlotFiles[slot]; }

void IffInit() {
    const std::lock_guard<std::mutex> lock(Taking);
    for (auto& slot : IffSlots) slot = FreeSlot();
    for (auto& file : SlotFiles) file.Reset();
}

int IffOpen(const std::string& name, TIffAccess access) {
    const std::lock_guard<std::mutex> lock(Taking);
    for (int i = 1; i <= MaxIffSlots; ++i) {
        if (IffSlots[i].Free) {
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
    const std::lock_guard<std::mutex> lock(Taking);
    IffSlots[slot] = FreeSlot();
    SlotFiles[slot].Reset();
}

void IffRewind(int slot) {
    TakenSlot(slot).Pos = 0;
    SlotFiles[slot].ForgetScan();
}
