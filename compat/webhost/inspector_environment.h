#pragma once
// WebKit opens its remote inspector (a server on a port, or a pipe) when
// the environment names one: any local user who reaches it scripts the
// pages, and through the bridge the program. The graphical program
// removes those names at its start unless script debugging was asked for.
namespace qvweb {

// Removes every environment variable whose name begins with
// "WEBKIT_INSPECTOR" unless `debugging`. Call before any thread starts.
void ForgetInspectorServers(bool debugging);

}  // namespace qvweb
