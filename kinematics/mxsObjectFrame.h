#pragma once
// What the transformer library's objects share at their boundary.
//
// Their message output keeps the error hook silent: errors reach clients
// only through the result code, the thread's error information and the
// last message text. Every method runs in one frame: clear the output,
// choose the category, run the body, and when it raised, report "Unexpected
// error" unless something was reported and pass the error to the hook.
#include <cstdint>
#include <span>

#include "compat/object/dispatch.h"
#include "compat/object/guid.h"
#include "engine/foundation/util/utlInfoOutput.h"

class mxsSilentMessages final : public utlInfoOutput {
 public:
  // The interface and class named in the thread's error information.
  mxsSilentMessages(const qvcom::IID& iid, const qvcom::CLSID& clsid) : iid_(iid), clsid_(clsid) {}
  void fire_on_error(std::int32_t, const utlBstring&) override {}
  qvcom::IID GetErrorIID() override { return iid_; }
  qvcom::CLSID GetErrorCLSID() override { return clsid_; }

  // Clear, then the category. Most calls find the output as the last call
  // of the same category left it, cleared already: then there is nothing to
  // write. (This class overrides neither Clear nor Reset, and what they
  // clear can all be read.)
  void OpenFrame(int category) {
    const std::uint32_t word = (static_cast<std::uint32_t>(category) << kCategoryShift) & kCategoryMask;
    if (GetCategoryWord() == word && GetResultCode() == 0 && GetStoredCode() == 0 && !IsReported() &&
        LastMsgText().empty())
      return;
    Clear();
    SetMessageCategory(category);
  }

 private:
  qvcom::IID iid_;
  qvcom::CLSID clsid_;
};

// Runs `body` in the frame; true when it raised.
template <class Body>
bool mxsRunFramed(mxsSilentMessages& messages, int category, Body&& body) {
  messages.OpenFrame(category);
  try {
    body();
  } catch (...) {
    messages.ReportCaughtError();
    messages.fire_on_error(messages.GetStoredCode(), messages.LastMsgText());
    return true;
  }
  return false;
}

// Links the locale manager behind `locale` to `messages` with the
// translation-file cookie: *result := 1; when `locale` is none, *result := 0
// and error 200 is reported and raised. `result` may be null.
void mxsLinkLocale(utlInfoOutput& messages, qvcom::IDispatch* locale, std::int32_t cookie, int* result);

// LinkLocale called by name: the locale manager as the script passes it, by
// value or by reference, and the cookie; the answer is the integer result.
template <class Self>
qvcom::HRESULT mxsLinkLocaleByName(Self& self, std::span<qvcom::Variant> args, qvcom::Variant* result) {
  if (args.empty()) return qvcom::DISP_E_PARAMNOTOPTIONAL;
  qvcom::Variant locale = args[0].Dereferenced();
  std::int32_t cookie = 0;
  if (const qvcom::HRESULT hr = qvcom::ArgInt(args, 1, &cookie); qvcom::Failed(hr)) return hr;
  int linked = 0;
  const qvcom::HRESULT hr = self.LinkLocale(&locale, cookie, &linked);
  *result = qvcom::Variant(static_cast<std::int32_t>(linked));
  return hr;
}
