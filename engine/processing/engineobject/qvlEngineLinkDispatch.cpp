// The engine's members by name: the method table through which the
// user-interface pages, the batch front end and the option file's script
// call the engine. Ids follow the interface's order from 1; optional
// arguments take their defaults when missing.
#include "engine/processing/engineobject/qvlEngineLink.h"

namespace {

using qvcom::Bstr;
using qvcom::HRESULT;
using qvcom::Variant;
using Args = std::span<Variant>;
using Self = qvlEngineLink;
using Table = qvcom::DispatchTable<Self>;

// Turns calls by name or id into calls of the engine's typed methods: a table entry reads its
// arguments by position, calls one method on the engine it is given and, where there is an answer,
// wraps it in a variant. QV_TRY serves the reading: it evaluates the expression once and leaves
// the entry with its code if that failed, so the engine is not called and the result stays
// untouched. The entries hold no state, so one table serves all engine objects. The macro ends in
// an if without an else; an else written after it would bind to that if.
#define QV_TRY(expression) \
  if (HRESULT hr_ = (expression); qvcom::Failed(hr_)) return hr_

// The object of argument `index` (null for an empty or missing one).
qvcom::IUnknown* ArgObject(Args args, std::size_t index) {
  // Too few arguments is not an error here: the method behind the entry gets null and decides what
  // that means.
  if (index >= args.size()) return nullptr;
  // Script variables may arrive by reference, so the type is tested on the value behind them. The
  // pointer returned carries no reference of its own; the caller's arguments have to keep the
  // object alive during the call.
  const Variant value = args[index].Dereferenced();
  // A number or a text gives null too, just as a missing argument does, and no type mismatch is
  // raised.
  return value.UnknownValue() && (value.Type() == qvcom::VT_DISPATCH || value.Type() == qvcom::VT_UNKNOWN)
             ? value.UnknownValue()
             : nullptr;
}

// A VARIANT* argument: the caller's variant itself.
Variant* ArgVariant(Args args, std::size_t index, Variant* fallback) {
  // The address is passed on without dereferencing, which leaves that to the engine method. The
  // fallback is an empty variant local to the entry, so the method gets a valid pointer even when
  // the argument is missing.
  return index < args.size() ? &args[index] : fallback;
}

// Methods whose arguments are register id texts and whose result is an integer.
template <HRESULT (Self::*Method)(const Bstr&, const Bstr&, std::int32_t*)>
HRESULT TwoTextsToInt(Self& self, Args args, Variant* result) {
  Bstr a, b;
  QV_TRY(qvcom::ArgString(args, 0, &a));
  QV_TRY(qvcom::ArgString(args, 1, &b));
  std::int32_t value = 0;
  // The answer is stored whether or not the call succeeded; a method that fails before writing it
  // leaves the 0 set above.
  const HRESULT hr = (self.*Method)(a, b, &value);
  *result = Variant(value);
  return hr;
}

// A text in, a text out; `optional` gives a missing argument the empty text.
template <HRESULT (Self::*Method)(const Bstr&, Bstr*), bool kOptional = false>
HRESULT TextToText(Self& self, Args args, Variant* result) {
  Bstr in, out;
  // With kOptional false no default is handed over, so the argument is required.
  QV_TRY(qvcom::ArgString(args, 0, &in, kOptional ? std::optional<Bstr>(Bstr(u"")) : std::nullopt));
  const HRESULT hr = (self.*Method)(in, &out);
  *result = Variant(out);
  return hr;
}

// A property or method without arguments giving a text.
template <HRESULT (Self::*Method)(Bstr*)>
HRESULT TextResult(Self& self, Args, Variant* result) {
  Bstr out;
  const HRESULT hr = (self.*Method)(&out);
  *result = Variant(out);
  return hr;
}

// A property without arguments giving an integer.
template <HRESULT (Self::*Method)(std::int32_t*)>
HRESULT IntResult(Self& self, Args, Variant* result) {
  std::int32_t value = 0;
  const HRESULT hr = (self.*Method)(&value);
  *result = Variant(value);
  return hr;
}

// A register id and an optional rounding mode giving a value.
template <HRESULT (Self::*Method)(const Bstr&, std::int32_t, Variant*)>
HRESULT RegisterValue(Self& self, Args args, Variant* result) {
  Bstr id;
  std::int32_t rounding = 0;
  QV_TRY(qvcom::ArgString(args, 0, &id));
  QV_TRY(qvcom::ArgInt(args, 1, &rounding, 0));
  // The method fills the result variant itself, because a register's value has no single type that
  // this adapter could wrap.
  return (self.*Method)(id, rounding, result);
}

HRESULT FormatPreviewDefineByName(Self& self, Args args, Variant* result) {
  // The call by name passes 25 positional arguments, which are gathered here into the one
  // structure that the typed method takes.
  IqvlEngineLink::FormatPreviewSettings s;
  // The order of this array is the calling convention: entry i is read from argument i. Width, for
  // example, is entry 10 and so argument 10; moving an entry changes what existing callers set.
  std::int32_t* const ints[] = {&s.outputToTape, &s.incremental,    &s.sign,    &s.dependency,
                                &s.leadingZeros, &s.trailingZeros,  &s.intZero, &s.decZero,
                                &s.exponent,     &s.fieldWidthMode, &s.width,   &s.decimalSeparator};
  for (std::size_t i = 0; i < std::size(ints); ++i) QV_TRY(qvcom::ArgInt(args, i, ints[i]));
  // Arguments 12 to 14 are the metric zero text, decimals and scale; 15 to 17 repeat the same
  // three for imperial.
  QV_TRY(qvcom::ArgString(args, 12, &s.metricZeroText));
  QV_TRY(qvcom::ArgInt(args, 13, &s.metricDecimals));
  QV_TRY(qvcom::ArgDouble(args, 14, &s.metricScale));
  QV_TRY(qvcom::ArgString(args, 15, &s.imperialZeroText));
  QV_TRY(qvcom::ArgInt(args, 16, &s.imperialDecimals));
  QV_TRY(qvcom::ArgDouble(args, 17, &s.imperialScale));
  Bstr* const texts[] = {&s.paramId,        &s.valueType, &s.prefix, &s.postfix, &s.decimalSeparatorText,
                         &s.exponentLetter, &s.units};
  // The seven texts close the list at arguments 18 to 24: prefix is entry 2 here and so argument
  // 20.
  for (std::size_t i = 0; i < std::size(texts); ++i) QV_TRY(qvcom::ArgString(args, 18 + i, texts[i]));
  std::int32_t value = 0;
  const HRESULT hr = self.FormatPreviewDefine(s, &value);
  *result = Variant(value);
  return hr;
}

// Each id from 1 to 45 belongs to one name, and a property's Get and Put share theirs, as 8 and 30
// do. Callers may hold on to ids, so a new member should take the next free number and not shift
// the others.
Table BuildTable() {
  Table t;
  t.Method(u"ParseBlock", 1, TextToText<&Self::ParseBlock>);
  t.Method(u"SetParamExternally", 2, TwoTextsToInt<&Self::SetParamExternally>);
  t.Method(u"SetMultiaxisTransformerPtr", 3, [](Self& self, Args args, Variant* result) {
    Variant none;
    std::int32_t value = 0;
    const HRESULT hr = self.SetMultiaxisTransformerPtr(ArgVariant(args, 0, &none), &value);
    *result = Variant(value);
    return hr;
  });
  t.Method(u"GetCoordinate", 4, [](Self& self, Args args, Variant* result) {
    Bstr id;
    std::int32_t global = 0;
    QV_TRY(qvcom::ArgString(args, 0, &id));
    QV_TRY(qvcom::ArgInt(args, 1, &global));
    double value = 0;
    const HRESULT hr = self.GetCoordinate(id, global, &value);
    *result = Variant(value);
    return hr;
  });
  t.Method(u"GetCoordinateForOutput", 5, [](Self& self, Args args, Variant* result) {
    Bstr id, out;
    std::int32_t global = 0;
    QV_TRY(qvcom::ArgString(args, 0, &id));
    QV_TRY(qvcom::ArgInt(args, 1, &global));
    const HRESULT hr = self.GetCoordinateForOutput(id, global, &out);
    // Without a text the result is left as it was, so a caller can tell no answer from an empty
    // one.
    if (!out.IsNull()) *result = Variant(out);
    return hr;
  });
  t.Get(u"LastMsgText", 6, TextResult<&Self::get_LastMsgText>);
  t.Method(u"LinkLocale", 7, [](Self& self, Args args, Variant* result) {
    Variant none;
    std::int32_t table = 0, value = 0;
    QV_TRY(qvcom::ArgInt(args, 1, &table));
    const HRESULT hr = self.LinkLocale(ArgVariant(args, 0, &none), table, &value);
    *result = Variant(value);
    return hr;
  });
  t.Get(u"ProcessingMode", 8, TextResult<&Self::get_ProcessingMode>);
  t.Put(u"ProcessingMode", 8, [](Self& self, Args args, Variant*) {
    Bstr mode;
    // A property put carries the new value as its last argument: index 0 of one, index 1 of two.
    // The test for an empty list keeps size() - 1 from wrapping round to a huge index; index 0 is
    // then simply missing.
    QV_TRY(qvcom::ArgString(args, args.empty() ? 0 : args.size() - 1, &mode));
    return self.put_ProcessingMode(mode);
  });
  t.Get(u"CommandsRead", 9, IntResult<&Self::get_CommandsRead>);
  t.Get(u"Version", 10, TextResult<&Self::get_Version>);
  t.Method(u"FormatPreviewDefine", 11, FormatPreviewDefineByName);
  t.Method(u"FormatPreviewGet", 12, TextToText<&Self::FormatPreviewGet>);
  t.Method(u"GetCoreProgID", 13, TextResult<&Self::GetCoreProgID>);
  t.Method(u"IsUpdated", 14, [](Self& self, Args args, Variant* result) {
    Bstr id;
    QV_TRY(qvcom::ArgString(args, 0, &id));
    std::int32_t value = 0;
    const HRESULT hr = self.IsUpdated(id, &value);
    *result = Variant(value);
    return hr;
  });
  t.Method(u"SetUpdatedProperty", 15, [](Self& self, Args args, Variant* result) {
    Bstr id;
    std::int32_t flag = 0, value = 0;
    QV_TRY(qvcom::ArgString(args, 0, &id));
    QV_TRY(qvcom::ArgInt(args, 1, &flag));
    const HRESULT hr = self.SetUpdatedProperty(id, flag, &value);
    *result = Variant(value);
    return hr;
  });
  // The true makes the text optional: a call without arguments passes the empty text, while
  // ParseBlock above insists on one.
  t.Method(u"ParseBlockRaw", 16, TextToText<&Self::ParseBlockRaw, true>);
  t.Method(u"SetParam", 17, [](Self& self, Args args, Variant* result) {
    Bstr id;
    std::int32_t mode = 0, value = 0;
    QV_TRY(qvcom::ArgString(args, 0, &id));
    // The value may be of any type, so no Arg helper reads it and its presence is checked by hand
    // before args[1] is touched. The id is read first, so a bad id is reported before a missing
    // value.
    if (args.size() < 2) return qvcom::DISP_E_PARAMNOTOPTIONAL;
    QV_TRY(qvcom::ArgInt(args, 2, &mode, 0));
    // Dereferenced, so that a script variable passed by reference arrives as its present value.
    const HRESULT hr = self.SetParam(id, args[1].Dereferenced(), mode, &value);
    *result = Variant(value);
    return hr;
  });
  t.Method(u"GetParam", 18, RegisterValue<&Self::GetParam>);
  t.Get(u"node", 19, [](Self& self, Args, Variant* result) {
    // The smart pointer owns what get_node hands out and releases it when the entry returns, after
    // the result variant has been made.
    qvcom::ComPtr<qvcom::IUnknown> node;
    const HRESULT hr = self.get_node(&node);
    *result = Variant(node.Get());
    return hr;
  });
  // Scripts call this as StandardResponse() with nothing in the brackets, which is why its text is
  // optional.
  t.Method(u"StandardResponse", 20, TextToText<&Self::StandardResponse, true>);
  t.Method(u"AdvancedResponse", 21, TextToText<&Self::AdvancedResponse>);
  t.Method(u"GetParamPrevValue", 22, RegisterValue<&Self::GetParamPrevValue>);
  t.Method(u"SetLabelValue", 23, [](Self& self, Args args, Variant*) {
    Bstr id, text;
    QV_TRY(qvcom::ArgString(args, 0, &id));
    QV_TRY(qvcom::ArgString(args, 1, &text));
    return self.SetLabelValue(id, text);
  });
  t.Method(u"GetModulePath", 24, [](Self& self, Args, Variant* result) { return self.GetModulePath(result); });
  t.Method(u"SetOptionFile", 25, [](Self& self, Args args, Variant* result) {
    std::int32_t access = 0;
    const HRESULT hr = self.SetOptionFile(ArgObject(args, 0), &access);
    *result = Variant(access);
    return hr;
  });
  t.Method(u"ProcessFile", 26, [](Self& self, Args args, Variant* result) {
    Variant none;
    std::int32_t mode = 0, value = 0;
    QV_TRY(qvcom::ArgInt(args, 1, &mode, 0));
    const HRESULT hr = self.ProcessFile(ArgVariant(args, 0, &none), mode, &value);
    *result = Variant(value);
    return hr;
  });
  t.Method(u"SetNCFileExplicit", 27, [](Self& self, Args args, Variant*) {
    Bstr name;
    QV_TRY(qvcom::ArgString(args, 0, &name));
    return self.SetNCFileExplicit(name);
  });
  t.Method(u"TerminateProcessing", 28, [](Self& self, Args args, Variant*) {
    std::int32_t timeout = 1000;
    // A call without arguments passes 1000 on.
    QV_TRY(qvcom::ArgInt(args, 0, &timeout, 1000));
    return self.TerminateProcessing(timeout);
  });
  t.Get(u"IsBusy", 29, IntResult<&Self::get_IsBusy>);
  t.Get(u"Threading", 30, IntResult<&Self::get_Threading>);
  t.Put(u"Threading", 30, [](Self& self, Args args, Variant*) {
    std::int32_t value = 0;
    QV_TRY(qvcom::ArgInt(args, args.empty() ? 0 : args.size() - 1, &value));
    return self.put_Threading(value);
  });
  t.Get(u"Output", 31, TextResult<&Self::get_Output>);
  t.Get(u"CommandsTotal", 32, IntResult<&Self::get_CommandsTotal>);
  t.Method(u"SetDeltaWorkplaneFile", 33, [](Self& self, Args args, Variant*) {
    Bstr name;
    QV_TRY(qvcom::ArgString(args, 0, &name));
    return self.SetDeltaWorkplaneFile(name);
  });
  t.Method(u"SetDeltaWorkplaneDocument", 34, [](Self& self, Args args, Variant*) {
    Variant none;
    return self.SetDeltaWorkplaneDocument(ArgVariant(args, 0, &none));
  });
  t.Method(u"UserError", 35, [](Self& self, Args args, Variant*) {
    Bstr text;
    QV_TRY(qvcom::ArgString(args, 0, &text));
    return self.UserError(text);
  });
  t.Method(u"UserWarning", 36, [](Self& self, Args args, Variant*) {
    Bstr text;
    QV_TRY(qvcom::ArgString(args, 0, &text));
    return self.UserWarning(text);
  });
  t.Get(u"xml", 37, [](Self& self, Args, Variant* result) {
    qvcom::ComPtr<qvcom::IDispatch> document;
    const HRESULT hr = self.get_xml(&document);
    *result = Variant(document.Get());
    return hr;
  });
  t.Get(u"BlockPreviewMsgText", 38, TextResult<&Self::get_BlockPreviewMsgText>);
  t.Method(u"Break", 39, [](Self& self, Args, Variant*) { return self.Break(); });
  t.Method(u"PromptParam", 40, [](Self& self, Args args, Variant*) {
    Bstr id;
    QV_TRY(qvcom::ArgString(args, 0, &id));
    // As in SetParam, the value has no fixed type, so only its presence is checked here.
    if (args.size() < 2) return qvcom::DISP_E_PARAMNOTOPTIONAL;
    return self.PromptParam(id, args[1].Dereferenced());
  });
  t.Method(u"PreviewTable", 41, [](Self& self, Args args, Variant*) { return self.PreviewTable(ArgObject(args, 0)); });
  t.Method(u"GetCurDate", 42, TextToText<&Self::GetCurDate>);
  // A method, though it uses the adapter for integer properties: the adapter ignores any arguments
  // given.
  t.Method(u"ResetMachineCoordinates", 43, IntResult<&Self::ResetMachineCoordinates>);
  t.Method(u"PositioningWay", 44, [](Self& self, Args args, Variant* result) {
    // The engine writes the answer straight into the result, so nothing is wrapped here.
    Bstr part;
    QV_TRY(qvcom::ArgString(args, 0, &part));
    return self.PositioningWay(part, result);
  });
  t.Method(u"PositioningHeights", 45, [](Self& self, Args args, Variant*) {
    double clearance = 0, approach = 0;
    QV_TRY(qvcom::ArgDouble(args, 0, &clearance));
    QV_TRY(qvcom::ArgDouble(args, 1, &approach));
    return self.PositioningHeights(clearance, approach);
  });
  return t;
}

}  // namespace

const qvcom::DispatchTable<qvlEngineLink>& qvlEngineLink::DispatchMembers() {
  // Built on the first call and then shared by all engines; the language makes this first
  // initialization safe when several threads arrive at once. The reference stays valid until the
  // program's static objects are destroyed.
  static const Table table = BuildTable();
  return table;
}
