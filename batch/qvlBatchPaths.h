#pragma once
// The names a batch run derives from the paths it is given. Paths use '/'
// between folders; a '\' counts as a separator too.
#include <optional>
#include <string>
#include <string_view>

// `path` made full against the current folder, naming what open() of it
// names: ".." is the parent of the folder reached before it, a symbolic
// link there followed (with lnk -> real/sub, "lnk/../x.tap" is
// "real/x.tap"), never the text's; a ".." the system cannot go through
// stays as written. Its bytes stay as given (qvtext::PathToUtf16). Nothing
// for a name no file can have (a NUL in it); empty for an empty path.
std::optional<std::u16string> FullPath(std::u16string_view path);

// The file name of `path` up to its first '.', unless the name starts with
// it: "/out/job.rev2.tap" gives "job", ".profile" stays ".profile".
std::u16string FileBaseName(std::u16string_view path);

// The file name's extension in lower case, without the '.'; empty when the
// name has no '.' or only a leading one.
std::u16string FileExtensionLower(std::u16string_view path);

// The NC file beside a source: its extension replaced by "tap", or ".tap"
// appended when it has none. An empty source gives "tap".
std::u16string DefaultOutputPath(std::u16string_view source);

// The name the engine gives an NC file it marks as failed: the extension
// replaced by "err", or ".err" appended when the name has none.
std::u16string MarkedOutputPath(std::u16string_view output);
