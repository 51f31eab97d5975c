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
    std::optional<std::vector<std::u16string>> args;  // none: a null array
  };

  std::map<std::u16string, std::u16string> translations;
  std::vector<Call> calls;

  qvcom::HRESULT LocalizeString(std::int32_t cookie, qvcom::Bstr text, const qvcom::SafeArray* args,
                                qvcom::Bstr* result) override {
    Call call{cookie, text.IsNull(), text.Str(), std::nullopt};
    if (args) {
      call.args.emplace();
      for (const auto& element : args->Elements()) call.args->push_back(element.ToBstr().Str());
    }
    calls.push_back(call);
    const auto found = translations.find(text.Str());
    std::u16string out = found == translations.end() ? text.Str() : found->second;
    if (call.args) out = PutArguments(out, *call.args);
    *result = qvcom::Bstr(out);
    return found == translations.end() ? qvcom::S_FALSE : qvcom::S_OK;
  }

 private:
  static std::u16string PutArguments(const std::u16string& text, const std::vector<std::u16string>& args) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char16_t next = i + 1 < text.size() ? text[i + 1] : u'\0';
      const std::size_t n = next >= u'1' && next <= u'9' ? std::size_t(next - u'0') : 0;
      if (text[i] == u'%' && n >= 1 && n <= args.size()) {
        out += args[n - 1];
        ++i;
      } else {
        out += text[i];
      }
    }
    return out;
  }
};

}  // namespace qvtest
