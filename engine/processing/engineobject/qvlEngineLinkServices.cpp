// The engine's services for the option file's script: registers by id,
// block texts, the program model and the script's own messages.
#include "compat/xml/document_object.h"
#include "compat/xml/dom_objects.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/engineobject/qvlEngineLink.h"

using qvcom::HRESULT;

// Passes the script's calls on to services_, for the most part inside Guard, whose answer becomes
// the caller's HRESULT. The guarded bodies test no return codes: a refusal has to leave by
// exception, so the steps after a check run only once it has passed. Calls that give back a
// Variant or an object refuse a null pointer and empty the target first; several others take the
// result pointer as optional. The label table and the count of its characters live in this object
// and must change together.
HRESULT qvlEngineLink::SetParam(const Bstr& registerId, const Variant& value, std::int32_t outputMode,
                                std::int32_t* result) {
  const HRESULT hr = Guard(Boundary::kScript, [&] { services_.SetParam(registerId, value, outputMode); });
  // The 1 is written only after success; on failure the caller's variable keeps what it held
  // before.
  if (result && qvcom::Succeeded(hr)) *result = 1;
  return hr;
}

HRESULT qvlEngineLink::GetParam(const Bstr& registerId, std::int32_t rounding, Variant* value) {
  // Null is refused before the guard, since the target is emptied next. If the lookup then fails,
  // the caller holds an empty Variant and no leftover value.
  if (!value) return qvcom::E_POINTER;
  *value = Variant();
  return Guard(Boundary::kScript, [&] { *value = services_.GetParam(registerId, rounding); });
}

HRESULT qvlEngineLink::GetParamPrevValue(const Bstr& registerId, std::int32_t rounding, Variant* value) {
  if (!value) return qvcom::E_POINTER;
  *value = Variant();
  return Guard(Boundary::kScript, [&] { *value = services_.GetParamPrevValue(registerId, rounding); });
}

HRESULT qvlEngineLink::IsUpdated(const Bstr& registerId, std::int32_t* updated) {
  // Clear() comes ahead of the guarded body, so it has run even when the register call then fails.
  Clear();
  return Guard(Boundary::kFull, [&] {
    // The register is asked even when the caller gives no place for the answer, so a failure still
    // shows in the HRESULT.
    const int flag = services_.IsUpdated(registerId);
    if (updated) *updated = flag;
  });
}

HRESULT qvlEngineLink::SetUpdatedProperty(const Bstr& registerId, std::int32_t flag, std::int32_t* result) {
  Clear();
  return Guard(Boundary::kFull, [&] {
    services_.SetUpdatedProperty(registerId, flag);
    // Reached only when the service call has returned, so 1 means the flag was handed over.
    if (result) *result = 1;
  });
}

HRESULT qvlEngineLink::GetCoordinate(const Bstr& registerId, std::int32_t, double* result) {
  return Guard(Boundary::kFull, [&] {
    const double value = services_.GetCoordinate(registerId);
    if (result) *result = value;
  });
}

HRESULT qvlEngineLink::GetCoordinateForOutput(const Bstr&, std::int32_t, Bstr*) { return GetResultCode(); }

HRESULT qvlEngineLink::PositioningWay(const Bstr& part, Variant* value) {
  if (!value) return qvcom::E_POINTER;
  *value = Variant();
  return Guard(Boundary::kScript, [&] { *value = services_.PositioningWay(part); });
}

HRESULT qvlEngineLink::PositioningHeights(double clearance, double approach) {
  return Guard(Boundary::kScript, [&] { services_.PositioningHeights(clearance, approach); });
}

HRESULT qvlEngineLink::PromptParam(const Bstr& registerId, const Variant& value) {
  return Guard(Boundary::kScript, [&] {
    // The register is checked before the event is fired: a refused id must not reach the sinks as
    // an edit request.
    services_.ExistingRegister(registerId, u"PromptParam()");
    FireEvent(kEventOnEditParam, {Variant(registerId), value});
  });
}

HRESULT qvlEngineLink::SetLabelValue(const Bstr& label, const Bstr& text) {
  // The table lives outside the script's heap: it has a bound of its own.
  return Guard(Boundary::kScript, [&] {
    // Both lengths are checked on the caller's strings, before either is copied into a utlBstring.
    services_.RefuseLongText(text.Length(), u"SetLabelValue()");
    services_.RefuseLongText(label.Length(), u"SetLabelValue()");
    utlBstring id(label);
    const auto found = labels_.find(id);
    // What the label already occupies, its own name included, or 0 for a new one. It is part of
    // labelCharacters_ already, so the subtraction below cannot go under zero.
    const std::size_t kept = found == labels_.end() ? 0 : id.size() + found->second.size();
    // The total is tested as it would be after the change, while table and count are still
    // untouched. With label "A1" and text "abc" the entry counts 5; setting "hello" keeps 5, so
    // the total moves by -5 + 2 + 5 to 7.
    services_.RefuseLabelCharacters(labelCharacters_ - kept + label.Length() + text.Length());
    labelCharacters_ = labelCharacters_ - kept + label.Length() + text.Length();
    // The id is moved from here, so its size must be read before this line. An existing label has
    // its text replaced, not added to.
    labels_[std::move(id)] = utlBstring(text);
  });
}

HRESULT qvlEngineLink::StandardResponse(const Bstr& command, Bstr* text) {
  return Guard(Boundary::kScript, [&] {
    // The last argument is the sole difference from AdvancedResponse, which passes true.
    const utlBstring response = services_.BlockResponse(command, engineState_, false);
    if (text) *text = response.ToBstr();
  });
}

// Inside a block its failure is the block's, as StandardResponse's is: fired
// here as well, it reached the user twice (the second time as a script error
// about the first).
HRESULT qvlEngineLink::AdvancedResponse(const Bstr& command, Bstr* text) {
  return Guard(Boundary::kScript, [&] {
    const utlBstring response = services_.BlockResponse(command, engineState_, true);
    if (text) *text = response.ToBstr();
  });
}

HRESULT qvlEngineLink::ParseBlockRaw(const Bstr& command, Bstr* text) { return StandardResponse(command, text); }

HRESULT qvlEngineLink::ParseBlock(const Bstr& command, Bstr* text) { return AdvancedResponse(command, text); }

HRESULT qvlEngineLink::get_BlockPreviewMsgText(Bstr* text) {
  if (!text) return qvcom::E_POINTER;
  *text = BlockMap->RedirectNotes.ToBstr();
  return qvcom::S_OK;
}

HRESULT qvlEngineLink::get_node(qvcom::ComPtr<qvcom::IUnknown>* node) {
  if (!node) return qvcom::E_POINTER;
  *node = nullptr;
  return Guard(Boundary::kModel, [&] {
    // The input mode decides here, whereas get_xml goes by whether a model document is present.
    if (inputMode_ != kAccessFull) {
      Error(0, 93, u"Cannot use '%1' object in advanced script. Enable access to XML model at run-time", u"node");
      // Error() has already reported the refusal; the exception just leaves the guarded body.
      throw utlReportedError();
    }
    // With no current node the answer is still a success, and the pointer stays null.
    if (const qvxml::Node& current = CurrentNode()) *node = qvxml::MakeNodeObject(current);
  });
}

HRESULT qvlEngineLink::get_xml(qvcom::ComPtr<qvcom::IDispatch>* document) {
  if (!document) return qvcom::E_POINTER;
  *document = nullptr;
  return Guard(Boundary::kModel, [&] {
    if (!ModelDocument) {
      Error(0, 93, u"Cannot use '%1' object in advanced script. Enable access to XML model at run-time", u"xml");
      throw utlReportedError();
    }
    *document = qvcom::QueryAs<qvcom::IDispatch>(qvxml::MakeDocumentObject(*ModelDocument).Get());
  });
}

// A message's text is copied along its way to the user many times over:
// it is bounded before the first copy.
HRESULT qvlEngineLink::UserError(const Bstr& text) {
  return Guard(Boundary::kScript, [&] {
    services_.RefuseLongText(text.Length(), u"UserError()");
    services_.UserError(text);
  });
}

HRESULT qvlEngineLink::UserWarning(const Bstr& text) {
  return Guard(Boundary::kScript, [&] {
    services_.RefuseLongText(text.Length(), u"UserWarning()");
    services_.UserWarning(text);
  });
}
