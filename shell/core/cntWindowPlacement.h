#pragma once
// The main window's placement, kept under Software\Orvanta\Quorvel as the
// values LastWndLeft, LastWndTop, LastWndWidth and LastWndHeight, the last
// two holding the right and bottom edges. A placement is taken only while
// its left and top edges lie on the screen (a frame's width off its left or
// top edge allowed); otherwise the window opens maximised.
#include <optional>

#include "compat/settings/settings_store.h"

inline constexpr char16_t kProductKey[] = u"Software\\Orvanta\\Quorvel";

struct cntWindowRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const cntWindowRect&, const cntWindowRect&) = default;
};

// The window manager's frame extents (0 without one) and the screen's size.
struct cntScreenMetrics {
  int frameWidth = 0, frameHeight = 0, screenWidth = 0, screenHeight = 0;
};

bool IsPlacementOnScreen(int left, int top, const cntScreenMetrics& screen);
// The stored placement; nothing (open maximised) when a value is missing
// or not a 32-bit number, or the placement is off the screen.
std::optional<cntWindowRect> ReadWindowPlacement(const qvsettings::SettingsStore& store,
                                                 const cntScreenMetrics& screen);
// Stores the placement when it lies on the screen and the key exists (it
// is never created here). True when written.
bool SaveWindowPlacement(qvsettings::SettingsStore& store, const cntWindowRect& rect, const cntScreenMetrics& screen);
