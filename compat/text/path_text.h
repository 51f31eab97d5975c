#pragma once
// File names are bytes, not text. A name the system hands over (an
// argument, a folder listing, a client's request) may hold bytes that are no
// UTF-8 (ISO-8859-1 names, a damaged one); read as text, such a byte would
// become U+FFFD and open another file, one that may have been put there to
// be opened. So a name travels through the object layer's UTF-16 strings
// with each byte that is no part of UTF-8 as one code unit U+DC80..U+DCFF,
// which no valid text holds, and the system call gets back exactly the
// bytes it was given. Text for people is made of a name only for messages.
#include <optional>
#include <string>
#include <string_view>

namespace qvtext {

// The bytes of a name as UTF-16: UTF-8 as its characters, every other byte
// (0x80..0xFF) as U+DC00 plus the byte.
std::u16string PathToUtf16(std::string_view bytes);

// The bytes again, for the system call. Nothing when the text holds what
// no name can: a NUL (the call would see a shorter name), or a surrogate
// that is neither half of a pair nor one of the bytes above.
std::optional<std::string> PathToBytes(std::u16string_view path);

// True when the name is text: every byte of it is part of UTF-8. The
// graphical program's pages hold text alone, so it opens no other name.
bool IsText(std::u16string_view path);
// What the graphical program says of a name that is not text, which it
// does not open: "The file d\xFCse.cut is not opened: ...".
std::u16string NotTextNameNotice(std::u16string_view path);

// A name as a message shows it: every byte that is no UTF-8 and every
// control character (U+0000..U+001F, U+007F..U+009F) as "\xHH", every other
// lone surrogate as "\uHHHH", the rest as it is: no byte of a name shows
// as another character, and none moves the terminal's cursor.
std::u16string PathForMessage(std::u16string_view path);

}  // namespace qvtext
