/*
 * Maps a command code to a new block in two steps: the catalogue gives the code's block kind, and
 * a table indexed by that kind gives the function that builds the block. The table is filled at
 * compile time and never changes, so calls share no mutable state. Maker gives access to the table
 * alone, while Create goes from the code to the finished block. A new kind needs a line in the
 * table before a catalogue row may use it.
 */
#include "engine/processing/commands/corBlockFactory.h"

#include <array>

#include "engine/processing/commands/corBlockCircular.h"
#include "engine/processing/commands/corBlockCycle.h"
#include "engine/processing/commands/corBlockFinishCycle.h"
#include "engine/processing/commands/corBlockFinishProgram.h"
#include "engine/processing/commands/corBlockFrom.h"
#include "engine/processing/commands/corBlockMotion.h"
#include "engine/processing/commands/corBlockMotionMode.h"
#include "engine/processing/commands/corBlockMultiaxis.h"
#include "engine/processing/commands/corBlockPermComment.h"
#include "engine/processing/commands/corBlockProbing.h"
#include "engine/processing/commands/corBlockProgramStart.h"
#include "engine/processing/commands/corBlockSpline.h"
#include "engine/processing/commands/corBlockSplineStart.h"
#include "engine/processing/commands/corBlockStartArcInt.h"
#include "engine/processing/commands/corBlockToolChange.h"
#include "engine/processing/commands/corBlockToolpathStart.h"
#include "engine/processing/commands/corBlockUnknown.h"
#include "engine/processing/commands/corBlockWorkplane.h"

namespace {

// Kind is a template parameter and not an argument, so that each arc kind becomes a plain function
// with the signature of CreateFunction and fits in the table.
template <int Kind>
utlSmartPtr<corBlockBase> MakeCircular(const corBlockLinks& links) {
  // corBlockCircular takes its kind before the five standard arguments, which is why Make cannot
  // build it.
  return utlSmartPtr<corBlockBase>::Make<corBlockCircular>(Kind, links.registers, links.formats, links.transform,
                                                           links.shared, links.output);
}

// The maker of each block kind of the command catalogue; a class with
// further constructor arguments gets a function of its own.
constexpr std::array<corBlockFactory::CreateFunction, static_cast<std::size_t>(corBlockKind::kCount)> MakeMakers() {
  using namespace corBlockFactory;
  // The braces set the entries to nullptr, so a kind without a set line below is recognisable as
  // having no maker.
  std::array<CreateFunction, static_cast<std::size_t>(corBlockKind::kCount)> makers{};
  // The position in the table is the kind's own value, so the order of the lines below does not
  // matter; a kind set twice keeps the later function.
  auto set = [&makers](corBlockKind kind, CreateFunction create) { makers[static_cast<std::size_t>(kind)] = create; };
  set(corBlockKind::kPlain, &Make<corBlockUnknown>);
  set(corBlockKind::kMotion, &Make<corBlockMotion>);
  set(corBlockKind::kMotionMode, &Make<corBlockMotionMode>);
  set(corBlockKind::kMultiaxisOn, &Make<corBlockMultiaxisON>);
  set(corBlockKind::kMultiaxisOff, &Make<corBlockMultiaxisOFF>);
  set(corBlockKind::kPermComment, &Make<corBlockPermComment>);
  set(corBlockKind::kWorkplane, &Make<corBlockWorkplane>);
  set(corBlockKind::kWorkplaneOn, &Make<corBlockWorkplaneON>);
  set(corBlockKind::kWorkplaneOff, &Make<corBlockWorkplaneOFF>);
  set(corBlockKind::kProgramStart, &Make<corBlockProgramStart>);
  set(corBlockKind::kToolpathStart, &Make<corBlockToolpathStart>);
  set(corBlockKind::kToolChange, &Make<corBlockToolChange>);
  set(corBlockKind::kArcStart, &Make<corBlockStartArcInt>);
  set(corBlockKind::kArcXY, &MakeCircular<corBlockCircular::kXY>);
  set(corBlockKind::kArcXZ, &MakeCircular<corBlockCircular::kXZ>);
  set(corBlockKind::kArcYZ, &MakeCircular<corBlockCircular::kYZ>);
  set(corBlockKind::kArcLinearized, &MakeCircular<corBlockCircular::kLinearized>);
  set(corBlockKind::kArcMiddlePoint, &MakeCircular<corBlockCircular::kMiddlePoint>);
  set(corBlockKind::kArcEndPoint, &MakeCircular<corBlockCircular::kEndPoint>);
  set(corBlockKind::kCycle, &Make<corBlockCycle>);
  set(corBlockKind::kFinishCycle, &Make<corBlockFinishCycle>);
  set(corBlockKind::kFrom, &Make<corBlockFrom>);
  set(corBlockKind::kSpline, &Make<corBlockSpline>);
  set(corBlockKind::kSplineStart, &Make<corBlockSplineStart>);
  set(corBlockKind::kFinishProgram, &Make<corBlockFinishProgram>);
  set(corBlockKind::kProbeTouch, &Make<corBlockProbTouchMove>);
  set(corBlockKind::kProbeComposite, &Make<corBlockProbCompositeMove>);
  return makers;
}

// As a constexpr the table is complete before any code runs, so blocks may be created even while
// other static objects are being initialised. A kind outside the array would stop the build.
constexpr auto kMakers = MakeMakers();

}  // namespace

// The bound check answers nullptr for kCount and anything beyond it, and a kind that was left
// unset gives nullptr from the table itself.
corBlockFactory::CreateFunction corBlockFactory::Maker(corBlockKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  return index < kMakers.size() ? kMakers[index] : nullptr;
}

// A code that the catalogue does not know is treated as kPlain and so gets corBlockUnknown. The
// maker is called directly, so each kind used by a catalogue row must be set in the table.
utlSmartPtr<corBlockBase> corBlockFactory::Create(std::u16string_view code, const corBlockLinks& links) {
  const corCommandInfo* command = corCommandCatalogue::Find(code);
  return Maker(command ? command->block : corBlockKind::kPlain)(links);
}
