#pragma once
// Chooses the block class of a command code: the command catalogue gives the
// code's block kind, and this factory holds the function that makes a block
// of each kind; a code outside the catalogue gets corBlockUnknown.
#include <string_view>

#include "engine/commands/corCommandCatalogue.h"
#include "engine/processing/template/corBlockBase.h"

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

// The function that makes a block of the kind; nullptr for none.
CreateFunction Maker(corBlockKind kind);

// A new block of the code's class; its Id is left to the caller.
utlSmartPtr<corBlockBase> Create(std::u16string_view code, const corBlockLinks& links);

}  // namespace corBlockFactory
