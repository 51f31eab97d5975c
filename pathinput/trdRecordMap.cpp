/*
 * Keeps each descriptor in the ordered map, which owns it, and mirrors the indexable pairs as
 * plain pointers in per-class arrays, so adding and finding must agree on what Indexable accepts.
 */
#include "pathinput/trdRecordMap.h"

trdRecordDescriptor* trdRecordMap::AddRecord(std::int32_t recordClass, std::int32_t code, std::int32_t flag) {
  auto [slot, added] = records_.try_emplace({recordClass, code});
  if (!added) return slot->second.get();
  slot->second = std::make_unique<trdRecordDescriptor>(recordClass, code, flag);
  if (Indexable(recordClass, code)) {
    auto& codes = byClass_[static_cast<std::size_t>(recordClass / kClassStep)];
    // Pair (2000, 1007) lands in array 2, which grows to 1008 entries; codes not yet added stay
    // null, which Find returns as not found.
    if (codes.size() <= static_cast<std::size_t>(code)) codes.resize(static_cast<std::size_t>(code) + 1, nullptr);
    codes[static_cast<std::size_t>(code)] = slot->second.get();
  }
  return slot->second.get();
}

const trdRecordDescriptor* trdRecordMap::Find(std::int32_t recordClass, std::int32_t code) const {
  if (Indexable(recordClass, code)) {
    const auto& codes = byClass_[static_cast<std::size_t>(recordClass / kClassStep)];
    return static_cast<std::size_t>(code) < codes.size() ? codes[static_cast<std::size_t>(code)] : nullptr;
  }
  const auto found = records_.find({recordClass, code});
  return found == records_.end() ? nullptr : found->second.get();
}
