#pragma once
// Keys as Windows virtual-key codes, the numbers of the shortcut table, the
// settings and the pages: from the key's unshifted GDK key value, and back.
#include <cstdint>

// 0 for a key without a code.
std::uint32_t VirtualKeyOfKeyval(unsigned keyval);
// The unshifted GDK key value of a code; 0 when it has none.
unsigned KeyvalOfVirtualKey(std::uint32_t key);
