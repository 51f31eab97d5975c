#pragma once
// The main window's toolbar as a model: a row of buttons and separators in
// cells of fixed size, each button drawn from one column of the toolbar
// picture in one of five rows (normal, hot, pressed, pressed and hot,
// disabled), with a tooltip of its caption and its action's shortcut. The
// mouse steps (hover, press, release, leave) move the buttons between those
// looks and fire the hot button's command; the view on screen draws what
// the model marks as changed and posts the commands it fires.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/cntAcceleratorList.h"

struct cntToolbarRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const cntToolbarRect&, const cntToolbarRect&) = default;
};

struct cntToolbarEntry {
  // State bits: the kind in bits 0 to 4, then the looks.
  static constexpr std::uint32_t kButton = 0x01;
  static constexpr std::uint32_t kSeparator = 0x10;
  static constexpr std::uint32_t kEnabled = 0x20;
  static constexpr std::uint32_t kHot = 0x40;
  static constexpr std::uint32_t kPressed = 0x80;
  static constexpr std::uint32_t kChanged = 0x100;

  cntActionCode action = 0;  // 0 for a separator
  int image = 0;             // column of the picture; 0 for a separator
  std::u16string text;       // tooltip; empty for a separator
  std::uint32_t state = 0;
  cntToolbarRect rect;

  bool Has(std::uint32_t bit) const { return (state & bit) != 0; }
  bool IsSeparator() const { return (state & 0x1F) == kSeparator; }
};

class cntContainerToolbar {
 public:
  static constexpr int kButtonWidth = 30;
  static constexpr int kHeight = 33;
  static constexpr int kSeparatorWidth = 10;
  // Rows of the picture.
  static constexpr int kRowDisabled = 4;

  // The shortcut table outlives the toolbar.
  explicit cntContainerToolbar(const cntAcceleratorList& shortcuts) : shortcuts_(&shortcuts) {}

  // A button whose tooltip is the caption followed by " (shortcut)" when
  // the action has a shortcut; it takes the next column of the picture.
  void AddButton(cntActionCode action, std::u16string caption);
  void AddSeparator();
  // Places the entries from the left, 30 pixels a button, 10 a separator.
  void Layout();
  // The toolbar's width becomes the parent's; returns the height it takes.
  int Resize(int parentWidth);
  // Rebuilds one button's tooltip after its action's shortcut changed.
  void UpdateTooltip(cntActionCode action);

  // Enables or disables the action's button and draws it when its look
  // changed; false when the action has no button.
  bool Enable(cntActionCode action, bool enable);

  // The test hook: the first entry whose tooltip begins with `text` (case
  // matters) fires its command when enabled.
  enum class Click { kPosted, kDisabled, kNotFound };
  Click ClickButton(std::u16string_view text);

  // Mouse steps, in the toolbar's pixels. A move with a button held changes
  // nothing; a release fires the hot entry wherever the press began.
  void MouseMove(int x, int y, bool buttonHeld);
  void LeftButtonDown();
  void LeftButtonUp();
  void MouseLeave();

  const std::vector<cntToolbarEntry>& Entries() const { return entries_; }
  const cntToolbarEntry* FindEntry(cntActionCode action) const;
  // The first entry whose rectangle holds the point; null when none.
  const cntToolbarEntry* EntryAt(int x, int y) const;
  const cntToolbarEntry* HotEntry() const { return hot_ ? &entries_[*hot_] : nullptr; }
  // The row of the picture an entry is drawn from.
  static int RowOf(const cntToolbarEntry& entry);
  // The largest right edge of the entries: the background starts there.
  int EntriesRight() const;
  int Width() const { return width_; }
  bool LeaveTracking() const { return leaveTracking_; }
  // Left and top inclusive, right and bottom exclusive.
  static bool HitTest(int x, int y, const cntToolbarRect& rect);

  // The view's side: fire a command (posted, so it runs after the step),
  // draw one entry, bring the tooltips up to date.
  std::function<void(cntActionCode)> post;
  std::function<void(const cntToolbarEntry&)> draw;
  std::function<void()> toolsChanged;

 private:
  void Add(cntToolbarEntry entry);
  std::u16string TooltipOf(std::u16string caption, cntActionCode action) const;
  void RedrawChanged();
  void MarkChanged(cntToolbarEntry& entry, std::uint32_t set, std::uint32_t clear);
  void Post(cntActionCode action);

  const cntAcceleratorList* shortcuts_;
  std::vector<cntToolbarEntry> entries_;
  std::optional<std::size_t> hot_;
  int nextImage_ = 1;
  int width_ = 0;
  bool leaveTracking_ = false;
};
