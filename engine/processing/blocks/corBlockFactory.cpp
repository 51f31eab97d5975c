#include "engine/processing/blocks/corBlockFactory.h"

#include <vector>

#include "engine/processing/blocks/corBlockMotion.h"
#include "engine/processing/blocks/corBlockMotionMode.h"
#include "engine/processing/blocks/corBlockMultiaxis.h"
#include "engine/processing/blocks/corBlockPermComment.h"
#include "engine/processing/blocks/corBlockProgramStart.h"
#include "engine/processing/blocks/corBlockToolChange.h"
#include "engine/processing/blocks/corBlockToolpathStart.h"
#include "engine/processing/blocks/corBlockUnk.h"
#include "engine/processing/blocks/corBlockWorkplane.h"

namespace {

struct BlockClass {
  std::u16string_view code;
  corBlockFactory::CreateFunction create;
};

// The command codes with logic of their own, each with the function that
// makes its block, e.g. {u"OW", &corBlockFactory::Make<corBlockWorkplane>};
// a class with further constructor arguments gets a function of its own.
const std::vector<BlockClass>& BlockClasses() {
  using namespace corBlockFactory;
  static const std::vector<BlockClass> classes{
      {u"BR", &Make<corBlockMotion>}, {u"RM", &Make<corBlockMotion>}, {u"LM", &Make<corBlockMotion>},
      {u"CY", &Make<corBlockMotion>}, {u"OR", &Make<corBlockMotion>}, {u"OS", &Make<corBlockMotion>},
      {u"MM", &Make<corBlockMotionMode>}, {u"MN", &Make<corBlockMultiaxisON>}, {u"MF", &Make<corBlockMultiaxisOFF>},
      {u"PC", &Make<corBlockPermComment>}, {u"OW", &Make<corBlockWorkplane>}, {u"WN", &Make<corBlockWorkplaneON>},
      {u"WF", &Make<corBlockWorkplaneOFF>}, {u"PS", &Make<corBlockProgramStart>},
      {u"TP", &Make<corBlockToolpathStart>}, {u"LF", &Make<corBlockToolChange>}, {u"LT", &Make<corBlockToolChange>},
  };
  return classes;
}

}  // namespace

corBlockBase* corBlockFactory::Create(std::u16string_view code, const corBlockLinks& links) {
  for (const BlockClass& entry : BlockClasses())
    if (entry.code == code) return entry.create(links);
  return Make<corBlockUnk>(links);
}
