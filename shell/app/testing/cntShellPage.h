#pragma once
// The shell's window and object started on an installation root, for the
// tests of pages: the root prepared, the start page awaited, the page's
// functions called by name, and both taken down again.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "compat/object/variant.h"
#include "shell/app/cntContIFace.h"

namespace qvtest {

// A root of the test's own: sys/exec, sys/webext with the staged web
// extension, and file/browser holding `pages` (each under its own name).
void MakeInstallationRoot(const std::filesystem::path& root, std::initializer_list<std::filesystem::path> pages);

// Starts the shell; a fatal failure of the test unless its page is ready
// and the page's bridge connected within 30 s (wrap the call in
// ASSERT_NO_FATAL_FAILURE).
void StartShell(qvcom::ComPtr<cntContIFace>& shell, cntStartInfo info);
// The window goes first (its page holds the object), then the object;
// pending events run.
void StopShell(qvcom::ComPtr<cntContIFace>& shell);

// A function of the shell's page: its result as text, "failed" when the
// call failed.
std::string CallPage(cntContIFace& shell, const char16_t* name, std::vector<qvcom::Variant> args = {});

}  // namespace qvtest
