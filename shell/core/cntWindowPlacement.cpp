/*
 * Keeps the main window's placement as four values under one settings key, and applies the same
 * screen test when reading and when saving. Reading gives all four values or nothing, so a caller
 * never gets a partly filled rectangle.
 */
#include "shell/core/cntWindowPlacement.h"

namespace {

// The order must match that of the value arrays below, which are paired with it by index.
constexpr const char16_t* kNames[] = {u"LastWndLeft", u"LastWndTop", u"LastWndWidth", u"LastWndHeight"};

}  // namespace

bool IsPlacementOnScreen(int left, int top, const cntScreenMetrics& screen) {
  // With a frame width of 4 and a screen width of 1920, left may run from -4 to 1919.
  return left >= -screen.frameWidth && left < screen.screenWidth && top >= -screen.frameHeight &&
         top < screen.screenHeight;
}

std::optional<cntWindowRect> ReadWindowPlacement(const qvsettings::SettingsStore& store,
                                                 const cntScreenMetrics& screen) {
  const qvsettings::SettingsTree tree = store.Load();
  const qvsettings::SettingsKey* key = tree.FindKey(kProductKey);
  if (!key) return std::nullopt;
  int v[4];
  for (int i = 0; i < 4; ++i) {
    const qvsettings::ValueData* value = key->FindValue(kNames[i]);
    if (!value || qvsettings::TypeOf(*value) != qvsettings::ValueType::kInt32) return std::nullopt;
    v[i] = std::get<std::int32_t>(*value);
  }
  // Only left and top are tested; right and bottom are passed on as stored.
  if (!IsPlacementOnScreen(v[0], v[1], screen)) return std::nullopt;
  return cntWindowRect{v[0], v[1], v[2], v[3]};
}

bool SaveWindowPlacement(qvsettings::SettingsStore& store, const cntWindowRect& rect, const cntScreenMetrics& screen) {
  if (!IsPlacementOnScreen(rect.left, rect.top, screen)) return false;
  bool written = false;
  store.Update([&](qvsettings::SettingsTree& tree) {
    // CreateKey is reached only when FindKey has found the key, so it never adds one.
    qvsettings::SettingsKey* key = tree.FindKey(kProductKey) ? tree.CreateKey(kProductKey) : nullptr;
    if (!key) return qvcom::S_FALSE;
    const int v[4] = {rect.left, rect.top, rect.right, rect.bottom};
    for (int i = 0; i < 4; ++i) key->SetValue(kNames[i], std::int32_t{v[i]});
    written = true;
    return qvcom::S_OK;
  });
  return written;
}
