#pragma once
// WriteUTF8's file work: the whole text converted first (an unpaired
// surrogate becomes U+FFFD), then written over the target in place, so hard
// links, owner and permissions stay; a target reached through a symbolic
// link is written and the link kept. The room is taken before the first
// byte changes, so a file that cannot grow (no space, a size limit) keeps
// its old content whole.
#include <string>
#include <string_view>

// 0, or the errno of what failed.
int WriteUtf8File(std::u16string_view text, const std::string& path);
