#pragma once
// A drilling cycle (CS CD CE ... SL): turns the cycle's absolute heights
// into the forms that the machine's option file asks for, checks the cycle
// feed rate and derives the thread pitch. In multi-axis work it decides
// whether the cycle can go out as it is or must first switch multi-axis
// output off and open a local workplane along the tool axis.
#include "engine/processing/commands/corRegisterSlots.h"
#include "engine/processing/template/corBlockBase.h"

class corBlockCycle : public corBlockBase {
 public:
  using corBlockBase::corBlockBase;

  int HasRedirect() override { return 1; }
  // The cycle's own code, after "MF_OW_WN_" when it opens a workplane of its own.
  utlBstring GetRedirect(const utlBstring& code) override;
  // Positions the machine and converts the heights; the cycle executes once.
  utlBstring BeginOutput() override;
  // Feed check and pitch.
  void BeforeEvaluate() override;

 private:
  // The spindle points the way of the machine's Z axis.
  bool IsToolAlongMachineZ();
  // Saves the current workplane, builds one along the tool axis from the
  // machine's rotary axes and returns the codes that put it in force.
  utlBstring OpenCycleWorkplane();
  void ConvertHeights();
  [[noreturn]] void Fail(int number, const char16_t* text, const char16_t* a1 = nullptr, const char16_t* a2 = nullptr);

  // The registers a cycle command reaches, bound once per register-map generation.
  enum Slot : std::size_t { kX, kY, kZ, kIT, kJT, kKT, kCP, kFD, kBT, kDI, kDT, kRT, kCF, kMF, kPT, kS, kSlots };
  corRegBase& Reg(std::size_t slot) { return slots_.Get(*RegisterMap, slot); }
  corRegisterSlots<kSlots> slots_{
      {u"X", u"Y", u"Z", u"IT", u"JT", u"KT", u"CP", u"FD", u"BT", u"DI", u"DT", u"RT", u"CF", u"MF", u"PT", u"S"}};
};
