#include "engine/foundation/registers/corSharedData.h"

#include <string>
#include <utility>
#include <variant>

#include "compat/settings/settings_store.h"
#include "compat/text/numbers.h"

namespace {

// The product's key in the user's settings.
constexpr std::u16string_view kProductKey = u"Software\\Orvanta\\Quorvel";

}  // namespace

void corSharedData::Reset() {
  // Everything takes its construction value except what spans runs: the
  // option file's number and line settings, the links, and a few flags.
  corSharedData fresh;
  fresh.DecimalSeparator = std::move(DecimalSeparator);
  fresh.ExponentLetter = std::move(ExponentLetter);
  fresh.LineEnd = std::move(LineEnd);
  fresh.WordSeparator = std::move(WordSeparator);
  fresh.TimeFormat = std::move(TimeFormat);
  fresh.DateFormat = std::move(DateFormat);
  fresh.Transformer = std::move(Transformer);
  fresh.ScriptDispatch = std::move(ScriptDispatch);
  fresh.ProcessingMode = ProcessingMode;
  fresh.MultiaxisDrillAvoidACC = MultiaxisDrillAvoidACC;
  fresh.ToolList = ToolList;
  fresh.ToolpathList = ToolpathList;
  fresh.UserParameterPrefix = u"udp_";
  *this = std::move(fresh);
}

utlBstring corSharedData::ReadUserSetting(std::u16string_view name) {
  const qvsettings::SettingsTree settings = qvsettings::SettingsStore::User().Load();
  const qvsettings::ValueData* value = settings.FindValue(kProductKey, name);
  if (!value) return {};
  switch (qvsettings::TypeOf(*value)) {
    case qvsettings::ValueType::kString: {
      // Up to the first NUL, within the value's own length.
      const std::u16string& text = std::get<std::u16string>(*value);
      return utlBstring(std::u16string_view(text).substr(0, text.find(u'\0')));
    }
    case qvsettings::ValueType::kInt32:
      // A 32-bit setting is unsigned, as the platform's double words are.
      return utlBstring(qvtext::FormatIntU16(static_cast<std::uint32_t>(std::get<std::int32_t>(*value))));
    default: return {};
  }
}
