#pragma once
// Whether a settings file may be taken as the user's own. The settings name
// the component libraries the programs load and the values they run with,
// so a file that another user made, or could have changed, is refused as
// ssh refuses such a configuration: the file must be the user's (or the
// superuser's) and writable by no one else, and so must every folder above
// it, up to the root. Group write counts as no one else's where the group
// holds the owner alone (a user's private group, as Debian's ssh takes it).
// A folder others may write to is accepted only with its sticky bit (as
// /tmp): there no one but its owner renames or removes what another user
// put in it.
#include <filesystem>
#include <optional>
#include <string>

namespace qvsettings {

// Why `file` is not the user's own (English), or nothing when it is. A file
// or folder that does not exist yet is no reason: the nearest folder that
// exists is looked at instead, since the user's own folders are made there.
std::optional<std::string> WhyNotUsersOwn(const std::filesystem::path& file);

}  // namespace qvsettings
