// The named snapshot slots of the option store.
#pragma once

#include <string>
#include <vector>

#include "panel/uictltelvr.h"

namespace telv::panel {

enum class Slot {
  kProp,
  kBooklet,
  kGutter,
  kFinDetail,
  kBoxid,
  kSecured,
  kJobAccount,
  kProfile,
  kFrontBackCvr,
  kHoldQueue,
  kSettings,
};
inline constexpr int kSnapshotSlots = 11;

// Takes the snapshot of `slot` (replacing an older one; nothing when its
// condition fails), drops it, or writes it back and drops it.
void SaveSlot(KelpanData *store, Slot slot);
void FreeSlot(KelpanData *store, Slot slot);
void RestoreSlot(KelpanData *store, Slot slot);

// The item names recorded in the "Prop" snapshot, in order.
std::vector<std::string> PropItemNames(KelpanData *store);

}  // namespace telv::panel
