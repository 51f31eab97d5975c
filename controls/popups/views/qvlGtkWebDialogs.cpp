/*
 * Shows pages of the browser host in GTK dialogs: one stays open beside its caller, the other
 * blocks until it ends. Both take a page from the host, pack it into a GtkDialog, place that over
 * the owner window and load the address last, once the signal handlers are connected. The
 * non-modal window passes its argument by calling "set_parent" in the page after the load. The
 * modal one sets its arguments before the load and reads the return value before it destroys the
 * window. Page pointers are borrowed and must not be used after their window is gone.
 */
#include "controls/popups/views/qvlGtkWebDialogs.h"

#include <webkit2/webkit2.h>

#include "compat/gtk/web_page_host.h"
#include "controls/popups/views/qvlGtkWindows.h"

namespace qvlviews {
namespace {

// A URL with a scheme as it stands, a path as a file: URI.
std::string PageUri(std::u16string_view url) {
  const std::string text = Utf8(url);
  if (gchar* scheme = g_uri_parse_scheme(text.c_str())) {
    g_free(scheme);
    return text;
  }
  GFile* file = g_file_new_for_path(text.c_str());
  gchar* uri = g_file_get_uri(file);
  std::string out = uri ? uri : "";
  g_free(uri);
  g_object_unref(file);
  return out;
}

// The rectangle a window is centred on: its owner's frame, or the screen.
GdkRectangle CentreArea(GtkWindow* owner) {
  GdkRectangle area{0, 0, 0, 0};
  // An owner that isn't realised has no GdkWindow yet and counts as no owner. The frame extents
  // are in root coordinates, as gtk_window_move expects.
  if (owner && gtk_widget_get_window(GTK_WIDGET(owner))) {
    gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(owner)), &area);
  } else {
    GdkWindow* root = gdk_get_default_root_window();
    area.width = gdk_window_get_width(root);
    area.height = gdk_window_get_height(root);
  }
  return area;
}

// Equals area.x + (area.width - width) / 2, and the same for y. An area at x 100, 800 wide, and a
// dialog of 300 give (100 + 100 + 800 - 300) / 2 = 350. A dialog wider than its area starts to the
// left of it.
GdkPoint CentredOn(const GdkRectangle& area, int width, int height) {
  return {(area.x + area.x + area.width - width) / 2, (area.y + area.y + area.height - height) / 2};
}

GtkWidget* NewPageDialog(qvgtk::WebPage& page, const char* role) {
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_role(GTK_WINDOW(dialog), role);
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(dialog), 0);
  gtk_box_pack_start(GTK_BOX(content), page.Widget(), TRUE, TRUE, 0);
  return dialog;
}

// The window's title follows the page's.
void FollowTitle(GtkWidget* dialog, qvgtk::WebPage& page) {
  g_signal_connect(page.WebView(), "notify::title", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer d) {
                     const gchar* title = webkit_web_view_get_title(view);
                     // A page that has no title yet gives null, shown as an empty title.
                     gtk_window_set_title(GTK_WINDOW(d), title ? title : "");
                   }),
                   dialog);
}

class GtkWebDialog final : public qvlpopups::WebDialogWindow {
 public:
  ~GtkWebDialog() override {
    // The retry timer holds a bare pointer to this object, so it must go before the object does.
    if (retry_) g_source_remove(retry_);
    Destroy();
  }

  void Show(const qvlpopups::WebDialogRequest& request, const qvcom::Variant& argument) override {
    qvgtk::WebPageHost* host = qvgtk::GetWebPageHost();
    if (!host) return;
    GtkWindow* owner = WindowOfHandle(request.owner);
    // A window that is still open is reused and only loads the new page; one that was closed left
    // dialog_ null and is made again.
    if (!dialog_) Make(*host, owner);
    argument_ = argument;
    pending_ = true;
    gtk_window_set_title(GTK_WINDOW(dialog_), Utf8(request.title).c_str());
    // Centred on the owner; without one on the screen, not on its corner.
    const GdkPoint at = CentredOn(CentreArea(owner), request.width, request.height);
    gtk_widget_show_all(dialog_);
    gtk_window_move(GTK_WINDOW(dialog_), at.x, at.y);
    // GTK refuses sizes below 1, so a request of 0 by 0 becomes 1 by 1.
    gtk_window_resize(GTK_WINDOW(dialog_), std::max(request.width, 1), std::max(request.height, 1));
    webkit_web_view_load_uri(View(), PageUri(request.url).c_str());
  }

  void Destroy() override {
    // The "destroy" handler clears dialog_ during this call, so a second Destroy does nothing.
    if (dialog_) gtk_widget_destroy(dialog_);
  }

 private:
  WebKitWebView* View() const { return WEBKIT_WEB_VIEW(page_->WebView()); }

  void Make(qvgtk::WebPageHost& host, GtkWindow* owner) {
    page_ = host.NewWebPage();
    dialog_ = NewPageDialog(*page_, "qvlWebDialog");
    gtk_window_set_resizable(GTK_WINDOW(dialog_), TRUE);
    if (owner) gtk_window_set_transient_for(GTK_WINDOW(dialog_), owner);
    // Esc and the close box end in a response; either destroys the window.
    g_signal_connect(dialog_, "response",
                     G_CALLBACK(+[](GtkDialog* d, int, gpointer) { gtk_widget_destroy(GTK_WIDGET(d)); }), nullptr);
    g_signal_connect(dialog_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       auto* me = static_cast<GtkWebDialog*>(self);
                       // Runs however the window ends. The page goes with it, so its pointer is
                       // cleared too; a retry that is still due then finds no page and stops.
                       me->dialog_ = nullptr;
                       me->page_ = nullptr;
                       me->pending_ = false;
                     }),
                     this);
    g_signal_connect(View(), "load-changed", G_CALLBACK(&OnLoadChanged), this);
    g_signal_connect(View(), "load-failed", G_CALLBACK(&OnLoadFailed), this);
  }

  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* me = static_cast<GtkWebDialog*>(self);
    // A load cut short by a newer one finishes while the newer one runs.
    if (event != WEBKIT_LOAD_FINISHED || !me->pending_ || webkit_web_view_is_loading(view)) return;
    // Cleared before the call, so that one Show starts one series of attempts, even if the page
    // later loads something else by itself.
    me->pending_ = false;
    me->tries_ = 0;
    me->CallSetParent();
  }
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer self) {
    // A newer Show cancels the load before it, and pending_ must then stay set for the newer one.
    // With other errors WebKit still reports the load as finished afterwards; clearing pending_
    // keeps "set_parent" from being sent to the error page.
    if (!g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
      static_cast<GtkWebDialog*>(self)->pending_ = false;
    return FALSE;
  }
  // The page's bridge may come up just after its load: a few more tries.
  void CallSetParent() {
    // Success ends the chain before the count is raised. The first attempt and 50 more, 20 ms
    // apart, give the page about a second; the 51st failure makes tries_ 51 and ends it.
    if (!page_ || qvcom::Succeeded(page_->PostFunction(u"set_parent", {argument_})) || ++tries_ > 50) return;
    retry_ = g_timeout_add(
        20,
        [](gpointer self) -> gboolean {
          auto* me = static_cast<GtkWebDialog*>(self);
          // Returning G_SOURCE_REMOVE ends this source, so its id is forgotten first: the
          // destructor must not remove it again, and CallSetParent may store a new one.
          me->retry_ = 0;
          // If another load has begun meanwhile, its own end will make the call.
          if (!me->pending_) me->CallSetParent();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  GtkWidget* dialog_ = nullptr;
  qvgtk::WebPage* page_ = nullptr;  // goes with the window
  qvcom::Variant argument_;
  bool pending_ = false;  // a load whose end calls "set_parent"
  int tries_ = 0;
  guint retry_ = 0;
};

}  // namespace

std::unique_ptr<qvlpopups::WebDialogWindow> CreateGtkWebDialog() {
  if (!qvgtk::GetWebPageHost()) return nullptr;
  return std::make_unique<GtkWebDialog>();
}

// Returns false only without a host, before anything is shown. If the host ends the page first,
// the result is true but *result stays as the caller left it.
bool RunGtkHtmlDialog(const qvlpopups::HtmlDialogRequest& request, const qvcom::Variant& arguments,
                      qvcom::Variant* result) {
  qvgtk::WebPageHost* host = qvgtk::GetWebPageHost();
  if (!host) return false;
  GtkWindow* owner = WindowOfHandle(request.owner);
  qvgtk::WebPage* page = host->NewWebPage();
  page->SetDialogArguments(arguments);
  GtkWidget* dialog = NewPageDialog(*page, "qvlHtmlDialog");
  FollowTitle(dialog, *page);
  gtk_window_set_resizable(GTK_WINDOW(dialog), request.resizable);
  gtk_window_set_default_size(GTK_WINDOW(dialog), request.width, request.height);
  struct Run {
    ModalLoop loop;
    qvgtk::WebPage* page;  // null once the host took the view away (its end)
  } run{{}, page};
  // window.close() in the page, Esc and the close box end it; so does the
  // host when it goes first.
  g_signal_connect_swapped(page->WebView(), "close", G_CALLBACK(+[](Run* r) { r->loop.Quit(); }), &run);
  g_signal_connect_swapped(dialog, "response", G_CALLBACK(+[](Run* r) { r->loop.Quit(); }), &run);
  g_signal_connect_swapped(page->Widget(), "destroy", G_CALLBACK(+[](Run* r) {
                             r->page = nullptr;
                             r->loop.Quit();
                           }),
                           &run);
  ShowModal(dialog, owner);
  gtk_widget_show_all(dialog);
  GdkPoint at = CentredOn(CentreArea(owner), request.width, request.height);
  if (request.hasLeft) at.x = request.left;
  if (request.hasTop) at.y = request.top;
  // A given left or top replaces just that coordinate: with left 40 alone, x is 40 and y stays
  // centred. With none of the three set, the placement chosen by ShowModal stands.
  if (request.center || request.hasLeft || request.hasTop) gtk_window_move(GTK_WINDOW(dialog), at.x, at.y);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(page->WebView()), PageUri(request.url).c_str());
  run.loop.Run();
  if (run.page) {
    // From here the page's end is expected, so its handler is taken off. The return value has to
    // be read before gtk_widget_destroy takes the page away.
    g_signal_handlers_disconnect_by_data(run.page->Widget(), &run);
    *result = run.page->ReturnValue();
  }
  gtk_widget_destroy(dialog);
  return true;
}

}  // namespace qvlviews
