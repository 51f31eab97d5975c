#pragma once
// WriteUTF8's file work: the whole text converted first (an unpaired
// surrogate becomes U+FFFD), then written as the programs write every file
// (qvfile::WriteFileSafely): into a new private file beside the target that
// replaces it whole, with its mode, and its owner and group where the user
// may give them. A link, FIFO or folder at the path is refused, never
// written through; a file that cannot be written completely leaves the
// target as it was.
#include <string>
#include <string_view>

// 0, or the errno of what failed; `reason` (optional) gets our own reason
// for a refusal, empty where the system's text of the errno says it.
int WriteUtf8File(std::u16string_view text, const std::string& path, std::string* reason = nullptr);
