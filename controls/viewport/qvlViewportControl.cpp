/*
 * Links a page's transformer to the preview and makes or drops the window that shows it. A page
 * calls by name through the dispatch table, which unpacks the arguments for the typed method.
 * There a failed check records its message in info_ and throws, and the reporting wrapper hands
 * the caller the HRESULT. Linking and activation do not depend on each other, so either can come
 * first.
 */
#include "controls/viewport/qvlViewportControl.h"

#include "compat/module/module_path.h"
#include "compat/text/unicode.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/foundation/util/utlReportingMethod.h"

namespace {

constexpr const char16_t* kCannotLink = u"Can't link Multi-Axis Transformer object to the Core";
constexpr const char16_t* kOtherVersion =
    u"Multi-Axis Transformer version - '%1' doesn't correspond to the Core version - '%2'";

}  // namespace

qvlViewportControl::qvlViewportControl(WindowFactory windowFactory) : windowFactory_(windowFactory) {
  version_.Load(qvtext::Utf8ToUtf16(qvmodule::ThisModulePath().value_or("")).c_str());
}

qvlViewportControl::~qvlViewportControl() { DeactivateWidget(); }

// Throws, so nothing after a call to it runs. The number shows in the result: 68 (0x44) comes back
// as 0x80040844.
void qvlViewportControl::Fail(int number, const char16_t* format, const char16_t* a1, const char16_t* a2) {
  info_.Error(1, number, format, a1, a2);
  throw utlReportedError();
}

qvcom::HRESULT qvlViewportControl::SetMultiaxisTransformerPtr(qvcom::Variant* a_p_mxs_transformer, int* a_result) {
  const HRESULT hr = utlReportingMethod(info_, [&] {
    info_.SetMessageCategory(utlInfoOutput::kAssertion);
    const qvcom::Variant value = a_p_mxs_transformer ? a_p_mxs_transformer->Dereferenced() : qvcom::Variant();
    // A dispatch VARIANT without an object is no object either: the
    // transformer linked before stays.
    if (value.Type() != qvcom::VT_DISPATCH || !value.DispatchValue()) Fail(68, kCannotLink);
    // Replaces the former link before any further check, so an object that gives no ImxsTrsLink
    // leaves the control without a transformer.
    transformer_ = qvcom::QueryAs<ImxsTrsLink>(value.DispatchValue());
    if (!transformer_) Fail(68, kCannotLink);
    qvcom::Bstr theirs;
    transformer_->get_Version(&theirs);
    const utlBstring ours = version_.GetShortVersion();
    // Reported, yet linked and drawn.
    if (utlBstring(theirs) != ours) Fail(64, kOtherVersion, theirs.c_str(), ours.c_str());
  });
  // Stands outside the wrapped body, so the caller gets 0 on failure too; only the HRESULT tells
  // the two apart.
  if (a_result) *a_result = 0;
  return hr;
}

qvcom::HRESULT qvlViewportControl::ActivateWidget(void** widget) {
  if (!widget) return qvcom::E_POINTER;
  *widget = nullptr;
  // One window at a time: a second activation is refused, with the output already null, until
  // DeactivateWidget has run.
  if (window_) return qvcom::E_UNEXPECTED;
  if (windowFactory_) window_ = windowFactory_(*this);
  if (!window_) return qvcom::E_FAIL;
  *widget = window_->Widget();
  return qvcom::S_OK;
}

// The widget follows its allocation; the host's rectangle adds nothing.
qvcom::HRESULT qvlViewportControl::SetWidgetRect(const qvcom::ControlRect&) { return qvcom::S_OK; }

qvcom::HRESULT qvlViewportControl::FocusWidget() {
  if (window_) window_->Focus();
  return qvcom::S_OK;
}

qvcom::HRESULT qvlViewportControl::DeactivateWidget() {
  if (!window_) return qvcom::S_FALSE;
  window_.reset();
  return qvcom::S_OK;
}

const qvcom::DispatchTable<qvlViewportControl>& qvlViewportControl::DispatchMembers() {
  static const auto table = [] {
    qvcom::DispatchTable<qvlViewportControl> t;
    t.Method(u"SetMultiaxisTransformerPtr", 1,
             [](qvlViewportControl& self, std::span<qvcom::Variant> args, qvcom::Variant* result) {
               qvcom::Variant none;
               int value = 0;
               // Without arguments an empty Variant goes in and ends in error 68.
               const HRESULT hr = self.SetMultiaxisTransformerPtr(args.empty() ? &none : &args[0], &value);
               *result = qvcom::Variant(static_cast<std::int32_t>(value));
               return hr;
             });
    return t;
  }();
  return table;
}
