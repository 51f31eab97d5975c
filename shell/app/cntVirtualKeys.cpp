/*
 * Translates key codes in both directions. Letters, digits and F1 to F24 run consecutively in both
 * numberings and are converted by offset; other keys are looked up in one table that both
 * functions search from the top. The two are not exact inverses, because several key values share
 * a code.
 */
#include "shell/app/cntVirtualKeys.h"

#include <gdk/gdkkeysyms.h>

namespace {

struct KeyPair {
  unsigned keyval;
  std::uint32_t key;
};

// Order matters where a code appears twice, since KeyvalOfVirtualKey takes the first match: 0x0D
// gives Return, not KP_Enter, and 0x10 gives Shift_L. A further alias belongs below the preferred
// key.
constexpr KeyPair kKeys[] = {
    {GDK_KEY_BackSpace, 0x08},    {GDK_KEY_Tab, 0x09},         {GDK_KEY_ISO_Left_Tab, 0x09},
    {GDK_KEY_Return, 0x0D},       {GDK_KEY_KP_Enter, 0x0D},    {GDK_KEY_Shift_L, 0x10},
    {GDK_KEY_Shift_R, 0x10},      {GDK_KEY_Control_L, 0x11},   {GDK_KEY_Control_R, 0x11},
    {GDK_KEY_Alt_L, 0x12},        {GDK_KEY_Alt_R, 0x12},       {GDK_KEY_Pause, 0x13},
    {GDK_KEY_Caps_Lock, 0x14},    {GDK_KEY_Escape, 0x1B},      {GDK_KEY_space, 0x20},
    {GDK_KEY_Page_Up, 0x21},      {GDK_KEY_Page_Down, 0x22},   {GDK_KEY_End, 0x23},
    {GDK_KEY_Home, 0x24},         {GDK_KEY_Left, 0x25},        {GDK_KEY_Up, 0x26},
    {GDK_KEY_Right, 0x27},        {GDK_KEY_Down, 0x28},        {GDK_KEY_Print, 0x2C},
    {GDK_KEY_Insert, 0x2D},       {GDK_KEY_Delete, 0x2E},      {GDK_KEY_Menu, 0x5D},
    {GDK_KEY_KP_0, 0x60},         {GDK_KEY_KP_1, 0x61},        {GDK_KEY_KP_2, 0x62},
    {GDK_KEY_KP_3, 0x63},         {GDK_KEY_KP_4, 0x64},        {GDK_KEY_KP_5, 0x65},
    {GDK_KEY_KP_6, 0x66},         {GDK_KEY_KP_7, 0x67},        {GDK_KEY_KP_8, 0x68},
    {GDK_KEY_KP_9, 0x69},         {GDK_KEY_KP_Multiply, 0x6A}, {GDK_KEY_KP_Add, 0x6B},
    {GDK_KEY_KP_Separator, 0x6C}, {GDK_KEY_KP_Subtract, 0x6D}, {GDK_KEY_KP_Decimal, 0x6E},
    {GDK_KEY_KP_Divide, 0x6F},    {GDK_KEY_Num_Lock, 0x90},    {GDK_KEY_Scroll_Lock, 0x91},
    {GDK_KEY_semicolon, 0xBA},    {GDK_KEY_equal, 0xBB},       {GDK_KEY_comma, 0xBC},
    {GDK_KEY_minus, 0xBD},        {GDK_KEY_period, 0xBE},      {GDK_KEY_slash, 0xBF},
    {GDK_KEY_grave, 0xC0},        {GDK_KEY_bracketleft, 0xDB}, {GDK_KEY_backslash, 0xDC},
    {GDK_KEY_bracketright, 0xDD}, {GDK_KEY_apostrophe, 0xDE},
};

}  // namespace

std::uint32_t VirtualKeyOfKeyval(unsigned keyval) {
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return 0x41 + (keyval - GDK_KEY_a);
  // Capitals give the same code as small letters: both c and C are 0x41 + 2 = 0x43.
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return 0x41 + (keyval - GDK_KEY_A);
  // Main-row digits only; keypad digits have key values of their own and get 0x60 to 0x69 from the
  // table.
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return 0x30 + (keyval - GDK_KEY_0);
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return 0x70 + (keyval - GDK_KEY_F1);
  for (const KeyPair& k : kKeys)
    if (k.keyval == keyval) return k.key;
  return 0;
}

unsigned KeyvalOfVirtualKey(std::uint32_t key) {
  if (key >= 0x41 && key <= 0x5A) return GDK_KEY_a + (key - 0x41);
  if (key >= 0x30 && key <= 0x39) return GDK_KEY_0 + (key - 0x30);
  // 0x87 is 0x70 + 23, the code of F24; 0x74 gives F5.
  if (key >= 0x70 && key <= 0x87) return GDK_KEY_F1 + (key - 0x70);
  for (const KeyPair& k : kKeys)
    if (k.key == key) return k.keyval;
  return 0;
}
