#pragma once
// One keyboard shortcut: Ctrl, Shift and Alt with a Windows virtual-key
// code (the numbers the pages and the settings use). Packed as
// key << 3 | ctrl << 2 | shift << 1 | alt. The empty shortcut (all zero)
// stands for none.
#include <compare>
#include <cstdint>
#include <string>

class cntShortcutKey {
 public:
  cntShortcutKey() = default;
  // Stores the four fields and normalises them.
  void Set(bool ctrl, bool shift, bool alt, std::uint32_t key);
  // A shortcut that would type a character (a letter, digit, keypad or
  // punctuation key without Ctrl or Alt), or Backspace, Space or Delete
  // without any modifier, becomes the empty shortcut.
  void Normalize();
  // "Ctrl+Shift+Alt+" as held, then the key's name; empty when the key has
  // no name (key 0 too), whatever the modifiers.
  std::u16string GetText() const;
  std::uint32_t Pack() const;
  // Fields from a packed value, not normalised.
  static cntShortcutKey Unpack(std::uint32_t packed);

  bool IsEmpty() const { return Pack() == 0; }
  bool Ctrl() const { return ctrl_; }
  bool Shift() const { return shift_; }
  bool Alt() const { return alt_; }
  std::uint32_t Key() const { return key_; }

  friend bool operator==(const cntShortcutKey& a, const cntShortcutKey& b) { return a.Pack() == b.Pack(); }
  friend auto operator<=>(const cntShortcutKey& a, const cntShortcutKey& b) { return a.Pack() <=> b.Pack(); }

 private:
  bool ctrl_ = false;
  bool shift_ = false;
  bool alt_ = false;
  std::uint32_t key_ = 0;
};

// The name of a virtual key in shortcut texts; empty when it has none.
std::u16string VirtualKeyName(std::uint32_t key);
