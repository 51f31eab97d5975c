#pragma once
// Chooses the block class of a command code: the codes whose commands carry
// logic of their own are listed in one table (corBlockFactory.cpp) with the
// function that makes their block; every other code gets corBlockUnk.
#include <string_view>

#include "engine/processing/blocks/corBlockBase.h"

// What every block is built with.
struct corBlockLinks {
  utlSafePointer<corRegisterMap> registers;
  utlSafePointer<corWordFormatMap> formats;
  utlSafePointer<corWPTransform> transform;
  utlSafePointer<corSharedData> shared;
  utlSafePointer<corInfoOutput> output;
};

namespace corBlockFactory {

using CreateFunction = utlSmartPtr<corBlockBase> (*)(const corBlockLinks& links);

// A block of the standard constructor's arguments.
template <class Block>
utlSmartPtr<corBlockBase> Make(const corBlockLinks& links) {
  return utlSmartPtr<corBlockBase>::Make<Block>(links.registers, links.formats, links.transform, links.shared,
                                                links.output);
}

// A new block of the code's class; its Id is left to the caller.
utlSmartPtr<corBlockBase> Create(std::u16string_view code, const corBlockLinks& links);

}  // namespace corBlockFactory
