// The transformer's members by name, for the user-interface pages and the
// scripts. Ids follow the interface's order from 1. A point or vector goes
// in and comes back as an array of three numbers; further outputs are
// written into by-reference arguments. The objects that the engine and the
// transformer share travel only as raw in-process pointers (VT_BYREF alone).
#include <memory>

#include "compat/object/safearray.h"
#include "engine/foundation/geometry/IqvlMTDChain.h"
#include "kinematics/mxsTrsLink.h"

namespace {

using qvcom::Bstr;
using qvcom::HRESULT;
using qvcom::Variant;
using Args = std::span<Variant>;
using Self = mxsTrsLink;

// Takes one argument that must be an array of three numbers. A missing argument and one of the
// wrong kind get different codes, so a caller can tell them apart. On failure `out` may be partly
// filled, so callers must return at once, as QV_TRY makes them do.
HRESULT ArgTriple(Args args, std::size_t index, double out[3]) {
  if (index >= args.size()) return qvcom::DISP_E_PARAMNOTOPTIONAL;
  // An argument handed over by reference is resolved first, so a script variable holding an array
  // works like an array passed directly. The result stays in a local because `array` below is a
  // bare pointer obtained from it.
  const Variant value = args[index].Dereferenced();
  const qvcom::SafeArray* array = value.ArrayValue();
  // The count must be exactly 3: an array of 2 or 4 numbers is refused, never padded or cut.
  if (((value.Type() & qvcom::VT_ARRAY) == 0) || !array || array->TotalCount() != 3) return qvcom::DISP_E_TYPEMISMATCH;
  for (std::size_t i = 0; i < 3; ++i) {
    bool ok = false;
    // Elements are resolved and converted one by one, so the array need not hold plain doubles. If
    // the third element is not a number, out[0] and out[1] have already been written.
    out[i] = array->Elements()[i].Dereferenced().ToDouble(&ok);
    if (!ok) return qvcom::DISP_E_TYPEMISMATCH;
  }
  return qvcom::S_OK;
}

// The counterpart of ArgTriple: the array it builds has the shape ArgTriple accepts, so a point
// answered by one call can be passed to the next. The Variant takes over the array.
Variant Triple(const double values[3]) {
  auto array = qvcom::SafeArray::Vector(qvcom::VT_R8, 3);
  for (std::int32_t i = 0; i < 3; ++i) array->Put(i, Variant(values[i]));
  return Variant::Array(std::move(array));
}

// The raw in-process pointer of a VT_BYREF VARIANT without a base type.
template <class T>
HRESULT ArgRawPointer(Args args, std::size_t index, T** out) {
  // The type is compared for equality, not tested as a bit, so a typed reference such as VT_BYREF
  // with VT_R8 is refused, and so is a null address. The type of the object itself cannot be
  // tested here: the caller must pass the address of a T living in this process.
  if (index >= args.size() || args[index].Type() != qvcom::VT_BYREF || !args[index].ByRefPointer())
    return qvcom::DISP_E_TYPEMISMATCH;
  *out = static_cast<T*>(args[index].ByRefPointer());
  return qvcom::S_OK;
}

// Writes an output into a by-reference argument when the caller gave one.
void PutOut(Args args, std::size_t index, const Variant& value) {
  // An output that is absent, passed by value or null is skipped without an error, so a script may
  // leave out the outputs it does not want.
  if (index >= args.size() || ((args[index].Type() & qvcom::VT_BYREF) == 0) || !args[index].ByRefPointer()) return;
  void* target = args[index].ByRefPointer();
  // With the by-reference bit masked off, the base type tells what the address points at, and the
  // value is converted to that type before it is stored. A Triple arrives as an array only through
  // VT_VARIANT, the one case that assigns the Variant itself. Other base types, including the bare
  // VT_BYREF, leave the target untouched.
  switch (args[index].Type() & ~qvcom::VT_BYREF) {
    case qvcom::VT_VARIANT: *static_cast<Variant*>(target) = value; break;
    case qvcom::VT_R8: *static_cast<double*>(target) = value.ToDouble(); break;
    case qvcom::VT_I4: *static_cast<std::int32_t*>(target) = value.ToInt32(); break;
    case qvcom::VT_BSTR: *static_cast<Bstr*>(target) = value.ToBstr(); break;
    default: break;
  }
}

// Leaves the enclosing function or lambda with the failure code. Its uses here all come before the
// call on the transformer, so a bad argument neither clears the last message nor discards the
// machine as a failing method would. It expands to an `if` without braces: it can be the body of a
// loop, but no `else` may follow it.
#define QV_TRY(expression) \
  if (HRESULT hr_ = (expression); qvcom::Failed(hr_)) return hr_

// A method whose only argument is its integer result.
template <HRESULT (Self::*Method)(int*)>
HRESULT IntResult(Self& self, Args, Variant* result) {
  // Starts at 0 and is stored whatever the HRESULT is, so a method that fails without writing its
  // result answers 0.
  int value = 0;
  // The method is a template argument, not a captured value, so each instantiation is a plain
  // function that can go straight into the table.
  const HRESULT hr = (self.*Method)(&value);
  *result = Variant(static_cast<std::int32_t>(value));
  return hr;
}

// A method of three numbers and an integer result.
template <HRESULT (Self::*Method)(double, double, double, int*)>
HRESULT ThreeNumbers(Self& self, Args args, Variant* result) {
  // The three arguments are converted before the method runs, so a bad third number leaves the
  // transformer as it was, not half set.
  double a = 0, b = 0, c = 0;
  QV_TRY(qvcom::ArgDouble(args, 0, &a));
  QV_TRY(qvcom::ArgDouble(args, 1, &b));
  QV_TRY(qvcom::ArgDouble(args, 2, &c));
  int value = 0;
  const HRESULT hr = (self.*Method)(a, b, c, &value);
  *result = Variant(static_cast<std::int32_t>(value));
  return hr;
}

// A method of an integer, a number and an integer result.
template <HRESULT (Self::*Method)(int, double, int*)>
HRESULT IntAndNumber(Self& self, Args args, Variant* result) {
  // ArgInt fills a 32-bit integer, which then goes to the method's plain int parameter.
  std::int32_t a = 0;
  double b = 0;
  QV_TRY(qvcom::ArgInt(args, 0, &a));
  QV_TRY(qvcom::ArgDouble(args, 1, &b));
  int value = 0;
  const HRESULT hr = (self.*Method)(a, b, &value);
  *result = Variant(static_cast<std::int32_t>(value));
  return hr;
}

// A method of a point and a vector (and a rapid flag) with an integer result.
template <bool kWithRapid, auto Method>
HRESULT PointAndVector(Self& self, Args args, Variant* result) {
  double point[3], vector[3];
  std::int32_t rapid = 0;
  QV_TRY(ArgTriple(args, 0, point));
  QV_TRY(ArgTriple(args, 1, vector));
  // Without the rapid flag the third argument is not looked at, so Possible and Reset ignore one
  // that is passed.
  if constexpr (kWithRapid) QV_TRY(qvcom::ArgInt(args, 2, &rapid));
  int value = 0;
  HRESULT hr;
  // The choice must be made at compile time: the two kinds of method take different numbers of
  // parameters, and the branch that does not fit would not compile under an ordinary `if`. For the
  // same reason `Method` is declared `auto`.
  if constexpr (kWithRapid) hr = (self.*Method)(point, vector, rapid, &value);
  else
    hr = (self.*Method)(point, vector, &value);
  *result = Variant(static_cast<std::int32_t>(value));
  return hr;
}

// A method that answers a point or vector of the machine.
template <HRESULT (Self::*Method)(double*)>
HRESULT ChainPoint(Self& self, Args, Variant* result) {
  double point[3] = {0, 0, 0};
  const HRESULT hr = (self.*Method)(point);
  // On failure the result is left alone, so a caller does not get 0, 0, 0 as if it were a real
  // point. The integer helpers differ here: they store their value in either case.
  if (qvcom::Succeeded(hr)) *result = Triple(point);
  return hr;
}

// A method of one text that answers a text.
template <HRESULT (Self::*Method)(const Bstr&, Bstr*)>
HRESULT TextToText(Self& self, Args args, Variant* result) {
  Bstr text;
  QV_TRY(qvcom::ArgString(args, 0, &text));
  Bstr answer;
  // The answer is stored even when the call fails, so text that a load method wrote before failing
  // still goes into the result.
  const HRESULT hr = (self.*Method)(text, &answer);
  *result = Variant(std::move(answer));
  return hr;
}

// Serves properties and methods alike, since neither kind takes arguments here. The text is stored
// even on failure, and is then whatever the method left in it.
template <HRESULT (Self::*Method)(Bstr*)>
HRESULT TextResult(Self& self, Args, Variant* result) {
  Bstr text;
  const HRESULT hr = (self.*Method)(&text);
  *result = Variant(std::move(text));
  return hr;
}

// Shared by both rotary axis setters. The arguments are the name (0), the axis direction (1 to 3),
// the place (4), the origin (5 to 7) and the smallest and largest angle in degrees (8 and 9).
template <HRESULT (Self::*Method)(const Bstr&, double, double, double, const Bstr&, double, double, double, double,
                                  double, int*)>
HRESULT RotaryAxis(Self& self, Args args, Variant* result) {
  Bstr name, place;
  double v[8] = {};
  QV_TRY(qvcom::ArgString(args, 0, &name));
  for (std::size_t i = 0; i < 3; ++i) QV_TRY(qvcom::ArgDouble(args, 1 + i, &v[i]));
  QV_TRY(qvcom::ArgString(args, 4, &place));
  // The place text at index 4 sits between the numbers, so from here the offset is 2 instead of 1:
  // v[3] comes from argument 5 and v[7], the largest angle, from argument 9.
  for (std::size_t i = 3; i < 8; ++i) QV_TRY(qvcom::ArgDouble(args, 2 + i, &v[i]));
  int value = 0;
  const HRESULT hr = (self.*Method)(name, v[0], v[1], v[2], place, v[3], v[4], v[5], v[6], v[7], &value);
  *result = Variant(static_cast<std::int32_t>(value));
  return hr;
}

// The machine coordinates go straight into the caller's own object through the raw pointer in
// argument 0, which is required. The point, tool vector and feedrate go through optional arguments
// 1 to 3.
HRESULT NextPosition(Self& self, Args args, Variant* result) {
  mtkMachineCoordSet* coords = nullptr;
  QV_TRY(ArgRawPointer(args, 0, &coords));
  double outputPoint[3] = {}, toolVector[3] = {}, feedrate = 0;
  int got = 0;
  const HRESULT hr = self.GoToNextLinearizedPosition(coords, outputPoint, toolVector, &feedrate, &got);
  // The test is on `got`, not on the HRESULT: when no position was delivered, the caller's
  // variables keep their earlier values instead of being overwritten with zeros. The result then
  // tells the caller so with 0.
  if (got != 0) {
    PutOut(args, 1, Triple(outputPoint));
    PutOut(args, 2, Triple(toolVector));
    PutOut(args, 3, Variant(feedrate));
  }
  *result = Variant(static_cast<std::int32_t>(got));
  return hr;
}

// Delivers a move without a raw pointer, so a script that cannot supply one can still use it. The
// seven outputs are arguments 0 to 6, and each may be left out.
HRESULT NextMove(Self& self, Args args, Variant* result) {
  double angles[3] = {}, xyz[3] = {}, point[3] = {}, vector[3] = {}, feedrate = 0;
  int got = 0;
  const HRESULT hr =
      self.GetNextLinearizedMove(&angles[0], &angles[1], &angles[2], xyz, point, vector, &feedrate, &got);
  if (got != 0) {
    // The three angles go out as separate numbers, unlike the triples after them. An angle that
    // the method did not set arrives as 0.
    for (std::size_t i = 0; i < 3; ++i) PutOut(args, i, Variant(angles[i]));
    PutOut(args, 3, Triple(xyz));
    PutOut(args, 4, Triple(point));
    PutOut(args, 5, Triple(vector));
    PutOut(args, 6, Variant(feedrate));
  }
  *result = Variant(static_cast<std::int32_t>(got));
  return hr;
}

}  // namespace

// The table is built on the first call and shared by all transformers for the life of the process.
// That works because no entry captures anything: each gets its object as `self`. Callers may hold
// on to an id, so a new member needs a new number, and the existing ones, 1 to 55, must keep
// theirs.
const qvcom::DispatchTable<mxsTrsLink>& mxsTrsLink::DispatchMembers() {
  static const qvcom::DispatchTable<mxsTrsLink> table = [] {
    qvcom::DispatchTable<mxsTrsLink> t;
    t.Method(u"GoToNextLinearizedPosition", 1, NextPosition);
    t.Method(u"GetLastConnectedPos2", 2, [](Self& self, Args args, Variant*) {
      mtkPosition* position = nullptr;
      // The position is written directly into the caller's object, so this entry stores nothing in
      // the result.
      QV_TRY(ArgRawPointer(args, 0, &position));
      return self.GetLastConnectedPos2(position);
    });
    t.Method(u"SetModelOrigin", 3, ThreeNumbers<&Self::SetModelOrigin>);
    t.Method(u"SetInitialToolvector", 4, ThreeNumbers<&Self::SetInitialToolvector>);
    t.Method(u"SetLinTolerance", 5, [](Self& self, Args args, Variant* result) {
      std::int32_t needed = 0;
      double tolerance = 0, deviation = 0;
      QV_TRY(qvcom::ArgInt(args, 0, &needed));
      QV_TRY(qvcom::ArgDouble(args, 1, &tolerance));
      // The default makes the third argument optional: a call with 1 and 0.01 runs with a vector
      // deviation of 0.
      QV_TRY(qvcom::ArgDouble(args, 2, &deviation, 0.0));
      int value = 0;
      const HRESULT hr = self.SetLinTolerance(needed, tolerance, deviation, &value);
      *result = Variant(static_cast<std::int32_t>(value));
      return hr;
    });
    t.Method(u"SetFeedrateMode", 6, IntAndNumber<&Self::SetFeedrateMode>);
    t.Method(u"SetFeedrateLimits", 7, ThreeNumbers<&Self::SetFeedrateLimits>);
    t.Method(u"InitializeMultiaxisProcessor", 8, IntResult<&Self::InitializeMultiaxisProcessor>);
    // Registered as a property, so a script reads it without calling it. Reading it does not clear
    // the message output, so the text can be read more than once.
    t.Get(u"LastMsgText", 9, TextResult<&Self::get_LastMsgText>);
    t.Method(u"LinkLocale", 10, mxsLinkLocaleByName<Self>);
    t.Get(u"Version", 11, TextResult<&Self::get_Version>);
    t.Method(u"Possible", 12, PointAndVector<false, &Self::Possible>);
    t.Method(u"Connected", 13, PointAndVector<true, &Self::Connected>);
    t.Method(u"SetPosition", 14, PointAndVector<true, &Self::SetPosition>);
    t.Method(u"Reset", 15, PointAndVector<false, &Self::Reset>);
    t.Method(u"SetXYZLimits", 16, [](Self& self, Args args, Variant* result) {
      double v[6] = {};
      // All the minima come before the maxima: arguments 0 to 2 are the lower x, y and z, and 3 to
      // 5 the upper ones. They are not pairs for each axis.
      for (std::size_t i = 0; i < 6; ++i) QV_TRY(qvcom::ArgDouble(args, i, &v[i]));
      int value = 0;
      const HRESULT hr = self.SetXYZLimits(v[0], v[1], v[2], v[3], v[4], v[5], &value);
      *result = Variant(static_cast<std::int32_t>(value));
      return hr;
    });
    t.Method(u"GetNextLinearizedMove", 17, NextMove);
    t.Method(u"SetDefaultFeedrate", 18, IntAndNumber<&Self::SetDefaultFeedrate>);
    t.Method(u"SetGeometryCompensation", 19, IntAndNumber<&Self::SetGeometryCompensation>);
    t.Method(u"RotateVectorByMachineAngles", 20, [](Self& self, Args args, Variant* result) {
      double input[3], output[3] = {};
      QV_TRY(ArgTriple(args, 0, input));
      int value = 0;
      const HRESULT hr = self.RotateVectorByMachineAngles(input, output, &value);
      // The result carries the rotated vector, so the method's integer status is dropped and a
      // script learns of a failure through the HRESULT alone.
      if (qvcom::Succeeded(hr)) *result = Triple(output);
      return hr;
    });
    t.Method(u"GetInitialToolvectorCoord", 21, [](Self& self, Args args, Variant* result) {
      std::int32_t index = 0;
      QV_TRY(qvcom::ArgInt(args, 0, &index));
      double value = 0;
      const HRESULT hr = self.GetInitialToolvectorCoord(index, &value);
      *result = Variant(value);
      return hr;
    });
    t.Method(u"GetLastConnectedPos", 22,
             [](Self& self, Args, Variant*) { return self.GetLastConnectedPos(nullptr, nullptr, nullptr, nullptr); });
    t.Method(u"Clean", 23, IntResult<&Self::Clean>);
    t.Method(u"SetAxesNumber", 24, [](Self& self, Args args, Variant* result) {
      std::int32_t axes = 0;
      QV_TRY(qvcom::ArgInt(args, 0, &axes));
      int value = 0;
      const HRESULT hr = self.SetAxesNumber(axes, &value);
      *result = Variant(static_cast<std::int32_t>(value));
      return hr;
    });
    // Here the integer is the answer itself, not a success flag, but the signature is the same, so
    // IntResult fits. The same holds for GetNumOfHeadRotayAxes.
    t.Method(u"GetAxesNumber", 25, IntResult<&Self::GetAxesNumber>);
    t.Method(u"GetMachineCoordSet", 26, [](Self& self, Args args, Variant*) {
      mtkMachineCoordSet* coords = nullptr;
      QV_TRY(ArgRawPointer(args, 0, &coords));
      return self.GetMachineCoordSet(coords);
    });
    t.Method(u"GetAxesNames", 27, TextResult<&Self::GetAxesNames>);
    t.Method(u"GetModulePath", 28, [](Self& self, Args, Variant* result) { return self.GetModulePath(result); });
    t.Method(u"LoadMTDFile", 29, TextToText<&Self::LoadMTDFile>);
    t.Method(u"LoadMTDListing", 30, TextToText<&Self::LoadMTDListing>);
    t.Method(u"GetAxisProperties", 31, [](Self& self, Args args, Variant* result) {
      Bstr name, type;
      QV_TRY(qvcom::ArgString(args, 0, &name));
      int typed = 0;
      const HRESULT hr = self.GetAxisProperties(name, &type, &typed);
      // This write and the comparison below must stay ahead of the std::move into the result,
      // which gives the text away.
      PutOut(args, 1, Variant(type));
      // For an axis reported as "absent" the number has no meaning, so the caller's variable keeps
      // its value. The type text is written in either case.
      if (type != u"absent") PutOut(args, 2, Variant(static_cast<std::int32_t>(typed)));
      *result = Variant(std::move(type));
      return hr;
    });
    t.Method(u"Set1stRotaryAxis", 32, RotaryAxis<&Self::Set1stRotaryAxis>);
    t.Method(u"Set2ndRotaryAxis", 33, RotaryAxis<&Self::Set2ndRotaryAxis>);
    t.Method(u"GetAxisType", 34, TextToText<&Self::GetAxisType>);
    t.Method(u"GetPivotPoint", 35, ChainPoint<&Self::GetPivotPoint>);
    t.Method(u"GetGaugeFacePoint", 36, ChainPoint<&Self::GetGaugeFacePoint>);
    t.Method(u"GetToolTipPoint", 37, ChainPoint<&Self::GetToolTipPoint>);
    t.Method(u"GetToolVector", 38, ChainPoint<&Self::GetToolVector>);
    t.Method(u"SetRetractAndReconfigure", 39, [](Self& self, Args args, Variant* result) {
      std::int32_t flags[4] = {};
      Bstr mode;
      double v[4] = {};
      // The fourth integer is not a flag but the limit on rotations. It is read with the three
      // flags because the four are adjacent integer arguments.
      for (std::size_t i = 0; i < 4; ++i) QV_TRY(qvcom::ArgInt(args, i, &flags[i]));
      QV_TRY(qvcom::ArgString(args, 4, &mode));
      // The mode text takes index 4, so the numbers start at 5: withdrawal distance, plunge
      // coefficient, retract rate and, at 8, retract plunge rate.
      for (std::size_t i = 0; i < 4; ++i) QV_TRY(qvcom::ArgDouble(args, 5 + i, &v[i]));
      int value = 0;
      const HRESULT hr =
          self.SetRetractAndReconfigure(flags[0], flags[1], flags[2], flags[3], mode, v[0], v[1], v[2], v[3], &value);
      *result = Variant(static_cast<std::int32_t>(value));
      return hr;
    });
    t.Method(u"CoDetermineRetractAndReconfigureFeedRates", 40, [](Self& self, Args args, Variant* result) {
      double retract = 0, plunge = 0;
      QV_TRY(qvcom::ArgDouble(args, 0, &retract));
      QV_TRY(qvcom::ArgDouble(args, 1, &plunge));
      int value = 0;
      const HRESULT hr = self.CoDetermineRetractAndReconfigureFeedRates(retract, plunge, &value);
      *result = Variant(static_cast<std::int32_t>(value));
      return hr;
    });
    t.Method(u"GetNumOfHeadRotayAxes", 41, IntResult<&Self::GetNumOfHeadRotayAxes>);
    t.Method(u"GetKinematicChain", 42, [](Self& self, Args, Variant* result) {
      mtkKinematicChain* chain = nullptr;
      const HRESULT hr = self.GetKinematicChain(&chain);
      // Base type 0 leaves VT_BYREF alone, the form ArgRawPointer accepts. The Variant holds only
      // an address: it takes no reference and does not keep the chain alive.
      if (qvcom::Succeeded(hr)) *result = Variant::ByRef(0, chain);
      return hr;
    });
    t.Method(u"GetAxisInfo", 43, [](Self& self, Args args, Variant* result) {
      Bstr name;
      QV_TRY(qvcom::ArgString(args, 0, &name));
      // The method fills the result Variant itself, so no conversion follows.
      return self.GetAxisInfo(name, result);
    });
    t.Method(u"SetAxisInfo", 44, [](Self& self, Args args, Variant*) {
      Bstr name;
      double v[9] = {};
      QV_TRY(qvcom::ArgString(args, 0, &name));
      // After the name come nine numbers: vector (arguments 1 to 3), origin (4 to 6), then the
      // lower limit, the initial value and the upper limit. The initial value sits between the
      // limits, so v[7] is not the maximum.
      for (std::size_t i = 0; i < 9; ++i) QV_TRY(qvcom::ArgDouble(args, 1 + i, &v[i]));
      return self.SetAxisInfo(name, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    });
    t.Method(u"GetMTDListing", 45, TextResult<&Self::GetMTDListing>);
    t.Method(u"GetMTDInfo", 46, TextResult<&Self::GetMTDInfo>);
    t.Method(u"DrawToGLContext", 47, [](Self& self, Args, Variant*) { return self.DrawToGLContext(); });
    t.Method(u"GetBoundBox", 48, [](Self& self, Args args, Variant*) {
      double box[6] = {};
      const HRESULT hr = self.GetBoundBox(&box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
      // The six bounds, minima first, go to arguments 0 to 5 only on success, so a failed call
      // does not overwrite the caller's box with zeros.
      if (qvcom::Succeeded(hr))
        for (std::size_t i = 0; i < 6; ++i) PutOut(args, i, Variant(box[i]));
      return hr;
    });
    t.Method(u"SetMachineAttachPoint", 49, [](Self& self, Args args, Variant* result) {
      std::int32_t code = 0;
      double point[3] = {};
      QV_TRY(qvcom::ArgInt(args, 0, &code));
      // The point may be left out for a call that passes only the code, and 0, 0, 0 is then passed
      // on. If it is given, it must be a proper triple.
      if (args.size() > 1) QV_TRY(ArgTriple(args, 1, point));
      int value = 0;
      const HRESULT hr = self.SetMachineAttachPoint(code, point, &value);
      *result = Variant(static_cast<std::int32_t>(value));
      return hr;
    });
    t.Method(u"GetMTDChain", 50, [](Self& self, Args, Variant* result) {
      IqvlMTDChain* chain = nullptr;
      const HRESULT hr = self.GetMTDChain(&chain);
      // Adopt takes over the reference that GetMTDChain handed out, without adding another, and
      // gives it up on every way out of this lambda. The Variant therefore needs a reference of
      // its own for the chain to outlive the call.
      const auto owned = qvcom::ComPtr<IqvlMTDChain>::Adopt(chain);
      if (qvcom::Succeeded(hr)) *result = Variant(static_cast<qvcom::IDispatch*>(owned.Get()));
      return hr;
    });
    t.Method(u"SetMultiaxisTolerances", 51, [](Self& self, Args args, Variant* result) {
      double position = 0, angle = 0;
      std::int32_t degrees = 0;
      QV_TRY(qvcom::ArgDouble(args, 0, &position));
      QV_TRY(qvcom::ArgDouble(args, 1, &angle));
      QV_TRY(qvcom::ArgInt(args, 2, &degrees));
      int value = 0;
      const HRESULT hr = self.SetMultiaxisTolerances(position, angle, degrees, &value);
      *result = Variant(static_cast<std::int32_t>(value));
      return hr;
    });
    t.Method(u"GetTolerancesObjectPtr", 52, [](Self& self, Args, Variant* result) {
      matTolerances* tolerances = nullptr;
      const HRESULT hr = self.GetTolerancesObjectPtr(&tolerances);
      // Like the kinematic chain, this goes out as a bare address without a reference, whereas the
      // MTD chain above travels as a dispatch object.
      if (qvcom::Succeeded(hr)) *result = Variant::ByRef(0, tolerances);
      return hr;
    });
    t.Method(u"ResetMachineCoordinates", 53, IntResult<&Self::ResetMachineCoordinates>);
    t.Method(u"BackupCurrentTransformerState", 54, IntResult<&Self::BackupCurrentTransformerState>);
    t.Method(u"RestoreTransformerStateFromBackup", 55, IntResult<&Self::RestoreTransformerStateFromBackup>);
    return t;
  }();
  return table;
}
