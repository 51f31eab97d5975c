#pragma once
// The host objects the interface scripts and the pages create with
// `new ActiveXObject`:
// a file-system object that reads text files, and an XML document over the
// XML layer. Both are read-only views: nothing a script does through them
// writes a file.
#include "compat/script/script_engine.h"

// "Scripting.FileSystemObject": FileExists(path), OpenTextFile(path) giving
// a text stream with ReadAll(), AtEndOfStream and Close().
qvcom::HRESULT MakeScriptFileSystemObject(qvcom::ComPtr<qvcom::IDispatch>* object);

// "Msxml2.DOMDocument.4.0": async, load(path), loadXML(text), xml,
// documentElement, parseError (errorCode, line, reason); the engine takes
// it as an option file.
qvcom::HRESULT MakeScriptXmlDocument(qvcom::ComPtr<qvcom::IDispatch>* object);

// A file's text (up to a NUL byte); empty when it cannot be read. An XML
// file whose declaration names ISO-8859-1 or Windows-1252 is read in that
// encoding, anything else as UTF-8.
std::u16string ReadTextFile(std::u16string_view path);
// The same for bytes already read.
std::u16string DecodeXmlText(std::string_view bytes);

// Registers both factories on `engine` under their ProgIDs.
void RegisterScriptHostObjects(qvscript::ScriptEngine& engine);
