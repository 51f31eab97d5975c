/*
 * Runs a script through WebKit's asynchronous call and turns the main loop until the callback has
 * filled a string shared with it.
 */
#include "compat/webhost/testing/page_script.h"

#include "compat/testing/gui/gui_harness.h"

namespace qvtest::gui {

std::string EvaluateInPage(WebKitWebView* view, const std::string& script) {
  std::string out;  // "=" and the value once it came
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        char* text = value ? jsc_value_to_string(value) : g_strdup("error");
        *static_cast<std::string*>(data) = std::string("=") + text;
        g_free(text);
        if (value) g_object_unref(value);
      },
      &out);
  // The "=" makes an empty result count as an answer: "" is stored as "=" and ends the wait.
  WaitUntil([&] { return !out.empty(); });
  return out.empty() ? "no answer" : out.substr(1);
}

}  // namespace qvtest::gui
