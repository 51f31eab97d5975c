/*
 * Stands in for the locale manager where code under test reports texts. A test fills the
 * translations, lets the code call LocalizeString, then reads the recorded calls in order.
 * LocalizeString looks the text up, and PutArguments fills the placeholders of whatever text
 * results. The remaining methods only return an error code and leave their output parameters
 * untouched.
 */
#pragma once
// Test double of the locale manager: records what it was asked and answers a
// canned translation (S_OK) or keeps the text (S_FALSE); either way it puts
// the arguments in for %1 to %9 as the real manager does.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "compat/object/unknown.h"
#include "engine/foundation/util/ILocaleManager.h"

namespace qvtest {

class RecordingLocale : public qvcom::ComObject<ILocaleManager> {
 public:
  struct Call {
    std::int32_t cookie = 0;
    bool textNull = false;
    std::u16string text;
    // An array without elements is recorded as an empty vector, so a test can tell it from a null
    // one.
    std::optional<std::vector<std::u16string>> args;  // none: a null array
  };

  // Keyed by the whole text as passed in, placeholders included; the translation may place them in
  // another order.
  std::map<std::u16string, std::u16string> translations;
  std::vector<Call> calls;

  // The reporting objects use LocalizeString only.
  qvcom::HRESULT GetIDOfName(std::u16string_view, qvcom::DISPID*) override { return qvcom::DISP_E_UNKNOWNNAME; }
  qvcom::HRESULT Invoke(qvcom::DISPID, std::uint16_t, std::span<qvcom::Variant>, qvcom::Variant*,
                        qvcom::ExcepInfo*) override {
    return qvcom::DISP_E_MEMBERNOTFOUND;
  }
  qvcom::HRESULT GetCurrentLCID(std::int32_t*) override { return qvcom::E_NOTIMPL; }
  qvcom::HRESULT SetCurrentLCID(std::int32_t) override { return qvcom::E_NOTIMPL; }
  qvcom::HRESULT CheckLCID(std::int32_t, std::int32_t*) override { return qvcom::E_NOTIMPL; }
  qvcom::HRESULT GetLangFileCookie(std::int32_t, qvcom::Bstr, std::int32_t*) override { return qvcom::E_NOTIMPL; }
  qvcom::HRESULT LocalizeStringEx(std::int32_t, qvcom::Bstr, std::int32_t, const qvcom::SafeArray*,
                                  qvcom::Bstr*) override {
    return qvcom::E_NOTIMPL;
  }
  qvcom::HRESULT get_Path(qvcom::Bstr*) override { return qvcom::E_NOTIMPL; }
  qvcom::HRESULT get_LangDir(qvcom::Bstr*) override { return qvcom::E_NOTIMPL; }
  qvcom::HRESULT FindLangFileName(std::int32_t, qvcom::Bstr, qvcom::Bstr, qvcom::Bstr*) override {
    return qvcom::E_NOTIMPL;
  }
  qvcom::HRESULT GetCurrentFont(std::int16_t*, qvcom::Bstr*) override { return qvcom::E_NOTIMPL; }
  qvcom::HRESULT SetCurrentFont(std::int16_t, qvcom::Bstr) override { return qvcom::E_NOTIMPL; }
  qvcom::HRESULT FindResourceDLL(std::int32_t, qvcom::Bstr, qvcom::Bstr*) override { return qvcom::E_NOTIMPL; }
  qvcom::HRESULT AddSearchPath(qvcom::Bstr) override { return qvcom::E_NOTIMPL; }

  qvcom::HRESULT LocalizeString(std::int32_t cookie, qvcom::Bstr text, const qvcom::SafeArray* args,
                                qvcom::Bstr* result) override {
    // A null text is flagged separately, since the text field alone is a plain string and cannot
    // say so.
    Call call{cookie, text.IsNull(), text.Str(), std::nullopt};
    if (args) {
      call.args.emplace();
      for (const auto& element : args->Elements()) call.args->push_back(element.ToBstr().Str());
    }
    // Recorded before the lookup, so calls without a translation are kept too, with the text as it
    // came in and the arguments apart.
    calls.push_back(call);
    const auto found = translations.find(text.Str());
    std::u16string out = found == translations.end() ? text.Str() : found->second;
    if (call.args) out = PutArguments(out, *call.args);
    *result = qvcom::Bstr(out);
    // The result depends on the lookup alone: a kept text gives S_FALSE even when arguments were
    // put in.
    return found == translations.end() ? qvcom::S_FALSE : qvcom::S_OK;
  }

 private:
  // Goes through the text once, so a "%1" inside an argument is not replaced again. "%2 of %1"
  // with the arguments 5 and 3 becomes "3 of 5".
  static std::u16string PutArguments(const std::u16string& text, const std::vector<std::u16string>& args) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // The last character has no successor; the null stands in for it, so a closing "%" is copied
      // as it is.
      const char16_t next = i + 1 < text.size() ? text[i + 1] : u'\0';
      // Only one digit is read: "%12" is argument 1 followed by "2". A next character outside 1 to
      // 9 gives 0, which means no placeholder.
      const std::size_t n = next >= u'1' && next <= u'9' ? std::size_t(next - u'0') : 0;
      // A number beyond the arguments stays in the text: with two arguments "%3" is copied
      // unchanged.
      if (text[i] == u'%' && n >= 1 && n <= args.size()) {
        out += args[n - 1];
        // Steps over the digit, which would otherwise be copied after the argument.
        ++i;
      } else {
        out += text[i];
      }
    }
    return out;
  }
};

}  // namespace qvtest
