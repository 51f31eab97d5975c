#pragma once
// The word lists of the record map: how the words of a table-driven record
// become parameters. A list holds one descriptor per word position or per
// constant; a minor-word descriptor holds a further list per minor value.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/foundation/util/utlBstring.h"

class trdCLDATAReaderBase;
class trdWordList;

// Kinds of a word, and the value type handed to a word handler.
enum trdWordKind : int { kWordInteger = 0, kWordString = 1, kWordReal = 2, kWordMinor = 3 };

// A reader operation that reads a word itself and acts on it; called with
// the descriptor's kind and handler name.
using trdWordHandler = void (trdCLDATAReaderBase::*)(int kind, const utlBstring& name);

class trdWordDescriptor {
 public:
  trdWordDescriptor(int kindValue, utlBstring nameValue, utlBstring textValue, trdWordList* ownerList);

  // Registers an empty list under the minor value; its owning list is this
  // descriptor's list. A value registered twice keeps its first list.
  trdWordList* AddMinorList(std::int32_t value);
  const trdWordList* FindMinorList(std::int32_t value) const;
  void SetHandler(trdWordHandler handlerValue, utlBstring handlerNameValue);

  int kind;
  // 4: a real word is passed on as the text the reader gives for it;
  // 0: as an integer, rounded down.
  int numberFormat = 4;
  utlBstring name;  // parameter code, or empty
  utlBstring text;  // constant value, or empty
  std::map<std::int32_t, std::unique_ptr<trdWordList>> minorLists;
  trdWordList* owner;
  trdWordHandler handler = nullptr;
  utlBstring handlerName;
};

class trdWordList {
 public:
  explicit trdWordList(trdWordList* owning = nullptr) : owningList(owning) {}

  // Appends a descriptor (number format 4, no handler); every kind but a
  // string stands for a word position of its own.
  trdWordDescriptor* AddWord(int kind, utlBstring name = {}, utlBstring text = {});
  // The positions this list accounts for together with the lists above it.
  int CountPositions() const;
  // This list's positions and its owning list's: what a string running to
  // the end of the record leaves to the other words.
  int CountOwnPositions() const { return positionCount + (owningList ? owningList->positionCount : 0); }

  std::vector<std::unique_ptr<trdWordDescriptor>> words;
  int positionCount = 0;
  trdWordList* owningList;
};
