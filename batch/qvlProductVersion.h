#pragma once
// The product version of the running program, and the form in which the
// engine's parameter QV carries it into the NC program.
#include <string>
#include <string_view>

// "3.0.2.5": the product version of the running program.
std::u16string GetModuleProductVersion();

// The version text cut at its dots into parts, written as part 1, ".",
// part 2, part 3, " CB0", part 4; a missing part counts as empty:
// "4.5.6.7" gives "4.56 CB07".
std::u16string ProductVersionParameter(std::u16string_view version);
