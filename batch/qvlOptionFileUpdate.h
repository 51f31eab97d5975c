#pragma once
// The option-file update: the interface scripts, joined into one text and
// run in a script engine with the named object "console", define the global
// function "update_file(path, version, folder)" that returns the option
// file's text as the current version expects it.
#include <string>
#include <string_view>

#include "compat/object/variant.h"

class utlInfoOutput;

// The script files, in the order they are joined.
inline constexpr const char16_t* kUpdateScriptFiles[] = {
    u"domFundamental.js",        u"qvlConsoleScript.js",       u"qveConstants.js",
    u"domNotifications.js",      u"domOptfileAux.js",          u"domOptfileL2.js",
    u"domOptfileL2Commands.js",  u"domOptfileL2Structures.js", u"domOptfileL2Tables.js",
    u"domOptfileL2Format.js",    u"domOptfileL2Config.js",     u"domOptfileL2Params.js",
    u"domOptfileL1.js",          u"domOptfileL1Script.js",     u"domChangeManager.js",
    u"domOptfileFactories.js",   u"domOptfileVisitor.js",      u"domOptfile.js",
    u"domParamList.js",          u"domCommandList.js",         u"uilItemFinder.js",
    u"qvlApplicationOptions.js", u"qvlOptBaseLib.js",          u"qveVersionReading3018.js",
    u"qvlGeneralShared.js",
};

// The editor version the scripts are told.
inline constexpr char16_t kEditorVersion[] = u"3,0,2,5";

// The script files of `scriptFolder` joined in order, each followed by a
// line break so that a trailing line comment cannot swallow the next file's
// first line. A missing file adds nothing.
std::u16string JoinUpdateScripts(std::u16string_view scriptFolder);

// Runs `scriptText` and calls its "update_file" with the option file's path,
// kEditorVersion and `catalogueFolder`. Script errors are reported through
// `owner` as "Internal error: %1" with the error's description (or
// "unknown"); "console.GetString(id)" answers from `owner`'s message table.
qvcom::HRESULT RunUpdateScript(std::u16string_view scriptText, qvcom::Variant* result, utlInfoOutput& owner,
                               std::u16string_view optionFile, std::u16string_view catalogueFolder);
