#pragma once
// Which pages may reach the program: files inside the browser folder, as the
// file system finds them. The browser host and the web-process extension
// both decide with these functions, on the URI the page was loaded from.
// WebKit keeps some escapes in a URI ("..%2f") and resolves them when it
// opens the file, so a URI is never compared as text: it is decoded into a
// file name, whose dots are resolved on the text; a link anywhere on it
// below the folder refuses it.
#include <string>

namespace qvweb {

// `folder` with every link and "." or ".." resolved; empty when it does not
// exist.
std::string CanonicalFolder(const std::string& folder);

// True when `uri` is a local file: URI (query and fragment aside) naming an
// existing regular file below `canonicalFolder` (as CanonicalFolder gives
// it) once decoded and lexically normalised, with no symbolic link on the
// way from the folder to it. A URI that cannot be decoded into a file name
// (an escaped '/' or NUL, a malformed escape, another host) is refused.
bool FileUriInFolder(const char* uri, const std::string& canonicalFolder);

}  // namespace qvweb
