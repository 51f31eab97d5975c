/*
 * Builds shortcuts from a key code and three modifiers, refuses those that would type text, spells
 * them out and converts them to and from one number. Set always ends in Normalize, so a refused
 * combination is stored as the empty shortcut. Unpack skips that step, so whoever needs the rule
 * applied to a packed value has to call Normalize afterwards. Being valid and having a name are
 * separate matters: a key may pass Normalize and still give an empty text.
 */
#include "shell/core/cntShortcutKey.h"

namespace {

// 0x6C falls between two ranges on purpose of the rule: it stays valid without modifiers, as the
// test expects.
bool TypesACharacter(std::uint32_t key) {
  return (key >= 0x41 && key <= 0x5A) || (key >= 0x30 && key <= 0x39) || (key >= 0x60 && key <= 0x6B) ||
         (key >= 0x6D && key <= 0x6F) || (key >= 0xBA && key <= 0xC0) || (key >= 0xDB && key <= 0xDE);
}

}  // namespace

std::u16string VirtualKeyName(std::uint32_t key) {
  if ((key >= 0x30 && key <= 0x39) || (key >= 0x41 && key <= 0x5A)) return std::u16string(1, char16_t(key));
  if (key >= 0x60 && key <= 0x69) return u"Num " + std::u16string(1, char16_t(u'0' + (key - 0x60)));
  if (key >= 0x70 && key <= 0x7B) {
    // 0x70 gives 1 and 0x7B gives 12. The range ends at 12, so a leading '1' is the only tens
    // digit needed: 12 becomes "F", '1', '2'.
    const std::uint32_t n = key - 0x70 + 1;
    std::u16string text = u"F";
    if (n >= 10) text += u'1';
    text += char16_t(u'0' + n % 10);
    return text;
  }
  switch (key) {
    case 0x08: return u"Backspace";
    case 0x09: return u"Tab";
    case 0x0D: return u"Enter";
    case 0x1B: return u"Esc";
    case 0x20: return u"Spacebar";
    case 0x21: return u"Page Up";
    case 0x22: return u"Page Down";
    case 0x23: return u"End";
    case 0x24: return u"Home";
    case 0x25: return u"Left Arrow";
    case 0x26: return u"Up Arrow";
    case 0x27: return u"Right Arrow";
    case 0x28: return u"Down Arrow";
    case 0x2D: return u"Insert";
    case 0x2E: return u"Delete";
    case 0x6A: return u"Num *";
    case 0x6B: return u"Num +";
    case 0x6D: return u"Num -";
    case 0x6E: return u"Num .";
    case 0x6F: return u"Num /";
    case 0xBA: return u";";
    case 0xBB: return u"=";
    case 0xBC: return u",";
    case 0xBD: return u"-";
    case 0xBE: return u".";
    case 0xBF: return u"/";
    case 0xC0: return u"`";
    case 0xDB: return u"[";
    case 0xDC: return u"\\";
    case 0xDD: return u"]";
    case 0xDE: return u"'";
    default: return {};
  }
}

void cntShortcutKey::Set(bool ctrl, bool shift, bool alt, std::uint32_t key) {
  ctrl_ = ctrl;
  shift_ = shift;
  alt_ = alt;
  key_ = key;
  Normalize();
}

void cntShortcutKey::Normalize() {
  // Shift does not save a key that types, but it does save Backspace, Space and Delete: Shift with
  // 0x20 stays and packs to 258.
  const bool refused = (!ctrl_ && !alt_ && TypesACharacter(key_)) ||
                       (!ctrl_ && !shift_ && !alt_ && (key_ == 0x08 || key_ == 0x20 || key_ == 0x2E));
  // The modifiers go too, so the result packs to 0.
  if (refused) *this = cntShortcutKey();
}

std::u16string cntShortcutKey::GetText() const {
  const std::u16string name = VirtualKeyName(key_);
  if (name.empty()) return {};
  std::u16string text;
  if (ctrl_) text += u"Ctrl+";
  if (shift_) text += u"Shift+";
  if (alt_) text += u"Alt+";
  return text + name;
}

std::uint32_t cntShortcutKey::Pack() const {
  // Ctrl+A is 0x41 * 8 + 4 = 524. The key has 29 bits here; higher ones would be shifted out.
  return key_ << 3 | std::uint32_t(ctrl_) << 2 | std::uint32_t(shift_) << 1 | std::uint32_t(alt_);
}

cntShortcutKey cntShortcutKey::Unpack(std::uint32_t packed) {
  cntShortcutKey k;
  k.alt_ = packed & 1;
  k.shift_ = packed & 2;
  k.ctrl_ = packed & 4;
  k.key_ = packed >> 3;
  return k;
}
