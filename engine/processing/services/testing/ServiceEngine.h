#pragma once
// The engine's processing state as the services meet it: built and reset as
// the engine object does, with a locale that puts arguments in, and hooks
// that record what would go to the clients.
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/util/testing/RecordingLocale.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/processors/corProcessorBase.h"
#include "engine/processing/services/corEngineServices.h"
#include "engine/processing/template/corBlockItemText.h"

namespace qvtest {

class ServiceEngine : public corProcessorBase {
 public:
  ServiceEngine() {
    SetLocale(locale.Get(), 1);
    ResetState();
  }

  void fire_on_error(std::int32_t code, const utlBstring& text) override { errors.emplace_back(code, text); }
  void fire_on_message(std::int32_t code, const utlBstring& text) override { messages.emplace_back(code, text); }

  // Runs a service and gives the stored code when it raised, 0 otherwise.
  template <class Call>
  std::int32_t Raised(Call&& call) {
    try {
      call();
    } catch (const utlReportedError&) {
      return GetStoredCode();
    }
    return 0;
  }

  // A register with a word format of its own (metric and imperial decimals).
  corRegBase& FormattedRegister(const char16_t* id, int valueType, int metricDecimals, int imperialDecimals) {
    RegisterMap->CreateRegister(id, corRegisterMap::kPlain, valueType, 0, 0);
    const int format = WordFormatMap->AddFormat(0x20A01, 9, u"0", metricDecimals, u"0", imperialDecimals, 0, 1, 1);
    corRegBase& reg = *RegisterMap->GetRegister(id);
    reg.SetFormat(format, u"", u"", 0, metricDecimals);
    return reg;
  }
  // A block of the code whose items are one text.
  void TextBlock(const char16_t* code, const char16_t* text) {
    BlockMap->GetOrCreateBlock(code)->AddItem(
        utlSmartPtr<corBlockItemBase>(new corBlockItemText(MessageLink, &SharedData, {}, {0, -1, 0, 0}, text)));
  }

  qvcom::ComPtr<RecordingLocale> locale = qvcom::MakeObject<RecordingLocale>();
  std::vector<std::pair<std::int32_t, std::u16string>> errors, messages;
  corEngineServices services{*this};
};

}  // namespace qvtest
