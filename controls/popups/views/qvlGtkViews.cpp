// The popup library's views module (qvlPopupsViews.so), loaded by the
// library from its own folder when a window is first needed: GTK 3 views of
// the popup objects, and the desktop for help.
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <type_traits>
#include <vector>

#include "controls/common/menu_builder.h"
#include "controls/popups/qvlPopupViews.h"
#include "controls/popups/views/qvlGtkComboField.h"
#include "controls/popups/views/qvlGtkEditField.h"
#include "controls/popups/views/qvlGtkEditor.h"
#include "controls/popups/views/qvlGtkFileChooser.h"
#include "controls/popups/views/qvlGtkMessageBox.h"
#include "controls/popups/views/qvlGtkProgress.h"
#include "controls/popups/views/qvlGtkPrompts.h"
#include "controls/popups/views/qvlGtkWebDialogs.h"
#include "controls/popups/views/qvlGtkWindows.h"

namespace qvlviews {
namespace {

// A page that updates Value from a busy loop: what is waiting runs, but a
// busy source cannot hold the page.
constexpr int kPumpLimit = 100;

class GtkPopupViews final : public qvlpopups::PopupViews {
 public:
  std::unique_ptr<qvlpopups::ProgressWindow> ShowProgress(const qvlpopups::ProgressRequest& request,
                                                          qvlpopups::ProgressEvents& events) override {
    return ShowProgressWindow(request, events);
  }
  void PumpEvents() override {
    for (int i = 0; i < kPumpLimit && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
  }
  void RunEditor(const qvlpopups::EditorRequest& request, qvlpopups::EditorEvents& events,
                 qvlpopups::EditorWindow** open) override {
    RunEditorDialog(request, events, open);
  }
  void RunPrompt(const qvlpopups::PromptRequest& request, qvlpopups::PromptEvents& events,
                 qvlpopups::PromptWindow** open) override {
    RunPromptDialog(request, events, open);
  }
  int RunMessageBox(const qvlpopups::MessageBoxRequest& request) override { return RunPopupMessageBox(request); }
  bool RunFileDialog(const qvlpopups::FileDialogRequest& request, qvlpopups::FileDialogEvents& events,
                     std::u16string* path) override {
    return RunFileChooser(request, events, path);
  }

  std::int32_t RunPopupMenu(std::span<const qvctl::MenuItemSpec> items, std::int32_t x, std::int32_t y,
                            qvlpopups::WindowHandle owner) override {
    GtkWindow* window = owner ? WindowOfHandle(owner) : HostMainWindow();
    GtkWidget* menu = qvctl::BuildMenu(items);
    g_object_ref_sink(menu);
    const std::int32_t chosen =
        qvctl::RunMenu(GTK_MENU(menu), [&](GtkMenu* m) { qvctl::PopUpMenuAtScreenPoint(m, x, y, window); });
    gtk_widget_destroy(menu);
    g_object_unref(menu);
    return chosen;
  }
  qvctl::MenuHit ActivateMenuItem(std::span<const qvctl::MenuItemSpec> items, std::u16string_view visible,
                                  std::int32_t* id) override {
    // The menu as PopUp would build it, never shown.
    GtkWidget* menu = qvctl::BuildMenu(items);
    g_object_ref_sink(menu);
    const qvctl::MenuHit hit = qvctl::ActivateMenuItemByVisibleText(GTK_MENU_SHELL(menu), visible, id);
    gtk_widget_destroy(menu);
    g_object_unref(menu);
    return hit;
  }

  std::unique_ptr<qvlpopups::EditField> CreateEditField(qvlpopups::EditFieldEvents& events) override {
    return CreateGtkEditField(events);
  }
  std::unique_ptr<qvlpopups::WebDialogWindow> CreateWebDialog() override { return CreateGtkWebDialog(); }
  bool RunHtmlDialog(const qvlpopups::HtmlDialogRequest& request, const qvcom::Variant& arguments,
                     qvcom::Variant* result) override {
    return RunGtkHtmlDialog(request, arguments, result);
  }
  std::unique_ptr<qvlpopups::ComboField> CreateComboField(bool editable, qvlpopups::ComboFieldEvents& events) override {
    return CreateGtkComboField(editable, events);
  }

  void OpenWithDesktop(const std::string& path) override {
    GFile* file = g_file_new_for_path(path.c_str());
    gchar* uri = g_file_get_uri(file);
    GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gdk_display_get_default());
    // The desktop answers later; nothing waits for it.
    g_app_info_launch_default_for_uri_async(uri, G_APP_LAUNCH_CONTEXT(context), nullptr, nullptr, nullptr);
    g_object_unref(context);
    g_free(uri);
    g_object_unref(file);
  }
};

}  // namespace
}  // namespace qvlviews

extern "C" [[gnu::visibility("default")]] qvlpopups::PopupViews* QvPopupViews() {
  // Made once, on the user-interface thread; GTK initialised here when the
  // program has not done it. Without a display there are no views.
  static qvlpopups::PopupViews* const views = []() -> qvlpopups::PopupViews* {
    if (!gdk_display_get_default() && !gtk_init_check(nullptr, nullptr)) return nullptr;
    return new qvlviews::GtkPopupViews;
  }();
  return views;
}

static_assert(std::is_same_v<decltype(&QvPopupViews), qvlpopups::PopupViewsEntry>);
