#pragma once
// The host objects the interface scripts and the pages create with
// `new ActiveXObject`:
// a file-system object that reads text files, and an XML document over the
// XML layer. Both are read-only views: nothing a script does through them
// writes a file.
#include <string>
#include <vector>

#include "compat/file/whole_file.h"
#include "compat/script/script_engine.h"

// "Scripting.FileSystemObject": FileExists(path), OpenTextFile(path) giving
// a text stream with ReadAll(), AtEndOfStream and Close(). The file is read
// whole when it is opened; one that changed meanwhile fails OpenTextFile
// with "The file ... changed while it was read", one in UTF-16 or UTF-32
// with "The file ... is in UTF-16 (little-endian): ...".
qvcom::HRESULT MakeScriptFileSystemObject(qvcom::ComPtr<qvcom::IDispatch>* object);

// "Msxml2.DOMDocument.4.0": async, load(path), loadXML(text), xml,
// documentElement, parseError (errorCode, line, reason); the engine takes
// it as an option file.
qvcom::HRESULT MakeScriptXmlDocument(qvcom::ComPtr<qvcom::IDispatch>* object);

// A file's text (up to a NUL byte), read whole into memory; empty when it
// cannot be read, or when it changed while it was read (an editor saving
// it), which `outcome` tells. An XML file whose declaration names
// ISO-8859-1 or Windows-1252 is read in that encoding, anything else as
// UTF-8; a file in UTF-16 or UTF-32 is not read, and `refused` says why.
std::u16string ReadTextFile(std::u16string_view path, qvfile::WholeFile::Outcome* outcome = nullptr,
                            std::u16string* refused = nullptr);
// The encoding a text's first bytes show when it is UTF-16 or UTF-32 (a
// byte-order mark, or "<" in units of two or four bytes), as the user
// reads it: "UTF-16 (little-endian)"; "" for any other text.
std::u16string WideEncodingOf(std::string_view head);
// The same for the first bytes of a file; "" when it cannot be read.
std::u16string WideEncodingOfFile(std::u16string_view path);
// Why such a file is not read, beginning with `what` ("The option file").
std::u16string WideEncodingRefusal(std::u16string_view what, std::u16string_view path, std::u16string_view encoding);
// The paths, as a script gave them, of the files that OpenTextFile found
// changed while it read them on this thread since the last call.
std::vector<std::u16string> TakeFilesSeenChanged();
// The same for bytes already read.
std::u16string DecodeXmlText(std::string_view bytes);

// Registers both factories on `engine` under their ProgIDs.
void RegisterScriptHostObjects(qvscript::ScriptEngine& engine);
