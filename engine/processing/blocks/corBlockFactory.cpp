/*
 * Turns a command code into a new block object. Create searches a table of codes and maker
 * functions and calls the maker it finds, passing on the shared links; a code without an entry
 * falls back to the general block. All makers have the same signature, so the table can hold plain
 * function pointers, and a class that needs an extra constructor argument gets it through a
 * template parameter. To give a command its own logic, add its row to the table.
 */
#include "engine/processing/blocks/corBlockFactory.h"

#include <vector>

#include "engine/processing/blocks/corBlockCircular.h"
#include "engine/processing/blocks/corBlockCycle.h"
#include "engine/processing/blocks/corBlockFinishCycle.h"
#include "engine/processing/blocks/corBlockFinishProgram.h"
#include "engine/processing/blocks/corBlockFrom.h"
#include "engine/processing/blocks/corBlockMotion.h"
#include "engine/processing/blocks/corBlockMotionMode.h"
#include "engine/processing/blocks/corBlockMultiaxis.h"
#include "engine/processing/blocks/corBlockPermComment.h"
#include "engine/processing/blocks/corBlockProbing.h"
#include "engine/processing/blocks/corBlockProgramStart.h"
#include "engine/processing/blocks/corBlockSpline.h"
#include "engine/processing/blocks/corBlockSplineStart.h"
#include "engine/processing/blocks/corBlockStartArcInt.h"
#include "engine/processing/blocks/corBlockToolChange.h"
#include "engine/processing/blocks/corBlockToolpathStart.h"
#include "engine/processing/blocks/corBlockUnk.h"
#include "engine/processing/blocks/corBlockWorkplane.h"

namespace {

// The kind is a template parameter because a plain function pointer cannot carry a value with it:
// each kind becomes a separate function that fits CreateFunction.
template <int Kind>
utlSmartPtr<corBlockBase> MakeCircular(const corBlockLinks& links) {
  // The kind goes first, ahead of the links, as the constructor of corBlockCircular expects.
  return utlSmartPtr<corBlockBase>::Make<corBlockCircular>(Kind, links.registers, links.formats, links.transform,
                                                           links.shared, links.output);
}

// The code is only a view, so it must refer to text that outlives the table; the string literals
// below do.
struct BlockClass {
  std::u16string_view code;
  corBlockFactory::CreateFunction create;
};

// The command codes with logic of their own, each with the function that
// makes its block, e.g. {u"OW", &corBlockFactory::Make<corBlockWorkplane>};
// a class with further constructor arguments gets a function of its own.
const std::vector<BlockClass>& BlockClasses() {
  using namespace corBlockFactory;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Several codes may share one maker, but each code should appear once.
  static const std::vector<BlockClass> classes{
      {u"BR", &Make<corBlockMotion>}, {u"RM", &Make<corBlockMotion>}, {u"LM", &Make<corBlockMotion>},
      {u"CY", &Make<corBlockMotion>}, {u"OR", &Make<corBlockMotion>}, {u"OS", &Make<corBlockMotion>},
      {u"MM", &Make<corBlockMotionMode>}, {u"MN", &Make<corBlockMultiaxisON>}, {u"MF", &Make<corBlockMultiaxisOFF>},
      {u"PC", &Make<corBlockPermComment>}, {u"OW", &Make<corBlockWorkplane>}, {u"WN", &Make<corBlockWorkplaneON>},
      {u"WF", &Make<corBlockWorkplaneOFF>}, {u"PS", &Make<corBlockProgramStart>},
      {u"TP", &Make<corBlockToolpathStart>}, {u"LF", &Make<corBlockToolChange>}, {u"LT", &Make<corBlockToolChange>},
      {u"CI", &Make<corBlockStartArcInt>},
      {u"KC", &MakeCircular<corBlockCircular::kXY>},
      {u"JC", &MakeCircular<corBlockCircular::kXZ>},
      {u"IC", &MakeCircular<corBlockCircular::kYZ>},
      {u"LC", &MakeCircular<corBlockCircular::kLinearized>},
      {u"CM", &MakeCircular<corBlockCircular::kMiddlePoint>},
      {u"EC", &MakeCircular<corBlockCircular::kEndPoint>},
      {u"CS", &Make<corBlockCycle>}, {u"CD", &Make<corBlockCycle>}, {u"CE", &Make<corBlockCycle>},
      {u"CB", &Make<corBlockCycle>}, {u"CT", &Make<corBlockCycle>}, {u"CA", &Make<corBlockCycle>},
      {u"CH", &Make<corBlockCycle>}, {u"CG", &Make<corBlockCycle>}, {u"BA", &Make<corBlockCycle>},
      {u"BB", &Make<corBlockCycle>}, {u"BC", &Make<corBlockCycle>}, {u"BD", &Make<corBlockCycle>},
      {u"BE", &Make<corBlockCycle>}, {u"SA", &Make<corBlockCycle>}, {u"SC", &Make<corBlockCycle>},
      {u"SD", &Make<corBlockCycle>}, {u"SF", &Make<corBlockCycle>}, {u"SG", &Make<corBlockCycle>},
      {u"SH", &Make<corBlockCycle>}, {u"SI", &Make<corBlockCycle>}, {u"SJ", &Make<corBlockCycle>},
      {u"SK", &Make<corBlockCycle>}, {u"SL", &Make<corBlockCycle>},
      {u"FR", &Make<corBlockFrom>},
      {u"SM", &Make<corBlockSpline>},
      {u"SB", &Make<corBlockSplineStart>},
      {u"PE", &Make<corBlockFinishProgram>},
      {u"OT", &Make<corBlockProbTouchMove>},
      {u"OC", &Make<corBlockProbCompositeMove>},
      {u"EY", &Make<corBlockFinishCycle>},
  };
  return classes;
}

}  // namespace

utlSmartPtr<corBlockBase> corBlockFactory::Create(std::u16string_view code, const corBlockLinks& links) {
  // The whole code must match, including case. The search stops at the first match, so a second
  // row with the same code would have no effect.
  for (const BlockClass& entry : BlockClasses())
    if (entry.code == code) return entry.create(links);
  // Reached for every code without a row, an empty one included, so an unlisted command still gets
  // a block.
  return Make<corBlockUnk>(links);
}
