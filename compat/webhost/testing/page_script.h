#pragma once
// Test helper: a script evaluated in the page of a web view, its result as
// text, waited for in the main loop.
#include <webkit2/webkit2.h>

#include <string>

namespace qvtest::gui {

// The script's value as text; "error" when it throws, "no answer" when none
// came within the harness's wait.
std::string EvaluateInPage(WebKitWebView* view, const std::string& script);

}  // namespace qvtest::gui
