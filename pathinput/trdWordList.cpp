/*
 * Builds and searches a tree of word lists: a list owns its descriptors, and a descriptor owns one
 * further list per minor value. Raw pointers lead back up, so a list must stay at its address
 * while anything below refers to it.
 */
#include "pathinput/trdWordList.h"

#include <utility>

trdWordDescriptor::trdWordDescriptor(int kindValue, utlBstring nameValue, utlBstring textValue, trdWordList* ownerList)
    : kind(kindValue), name(std::move(nameValue)), text(std::move(textValue)), owner(ownerList) {}

trdWordList* trdWordDescriptor::AddMinorList(std::int32_t value) {
  auto [slot, added] = minorLists.try_emplace(value);
  if (added) slot->second = std::make_unique<trdWordList>(owner);
  return slot->second.get();
}

const trdWordList* trdWordDescriptor::FindMinorList(std::int32_t value) const {
  const auto found = minorLists.find(value);
  return found == minorLists.end() ? nullptr : found->second.get();
}

void trdWordDescriptor::SetHandler(trdWordHandler handlerValue, utlBstring handlerNameValue) {
  handler = handlerValue;
  handlerName = std::move(handlerNameValue);
}

trdWordDescriptor* trdWordList::AddWord(int kind, utlBstring name, utlBstring text) {
  words.push_back(std::make_unique<trdWordDescriptor>(kind, std::move(name), std::move(text), this));
  if (kind != kWordString) ++positionCount;
  // Each descriptor has its own allocation, so this pointer stays valid when the vector grows.
  return words.back().get();
}

int trdWordList::CountPositions() const {
  int positions = 0;
  // A minor list with 2 positions under a list with 3 gives 2 + 3 = 5.
  for (const trdWordList* list = this; list; list = list->owningList) positions += list->positionCount;
  return positions;
}
