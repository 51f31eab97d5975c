#include "engine/processing/blocks/corBlockFactory.h"

#include <vector>

#include "engine/processing/blocks/corBlockUnk.h"

namespace {

struct BlockClass {
  std::u16string_view code;
  corBlockFactory::CreateFunction create;
};

// The command codes with logic of their own, each with the function that
// makes its block, e.g. {u"OW", &corBlockFactory::Make<corBlockWorkplane>};
// a class with further constructor arguments gets a function of its own.
const std::vector<BlockClass>& BlockClasses() {
  static const std::vector<BlockClass> classes{};
  return classes;
}

}  // namespace

corBlockBase* corBlockFactory::Create(std::u16string_view code, const corBlockLinks& links) {
  for (const BlockClass& entry : BlockClasses())
    if (entry.code == code) return entry.create(links);
  return Make<corBlockUnk>(links);
}
