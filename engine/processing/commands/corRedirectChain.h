#pragma once
// A block's redirect list: the codes the block map runs in turn, each
// followed by the separator, then `last` (the command's own code, or
// nothing when a later step adds it).
#include <initializer_list>
#include <string_view>

#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/util/utlBstring.h"

inline utlBstring corRedirectChain(std::initializer_list<std::u16string_view> first, std::u16string_view last = {}) {
  utlBstring chain;
  for (std::u16string_view code : first) {
    chain += code;
    chain += corCommandCatalogue::kRedirectSeparator;
  }
  chain += last;
  return chain;
}
