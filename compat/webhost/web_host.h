#pragma once
// The browser host: web views of WebKit in one web context of their own
// (no data kept), whose pages inside the program's browser folder reach the
// program's objects through our web-process extension and a private
// peer-to-peer D-Bus connection. Calls by name go through the object layer
// with the script layer's rules for objects and values. The first host of
// a process registers itself for the controls that need web views of their
// own (compat/gtk/web_page_host.h).
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compat/gtk/web_page_host.h"
#include "compat/object/dispatch.h"
#include "compat/object/windowed_control.h"

namespace qvweb {

class PageBridge;

// Tells WebKit, for the whole process and the page processes it starts,
// that pages are drawn without the GPU (as every web view of the host is).
// Call it first in main, before any thread runs: it sets the environment.
void DrawPagesWithoutGpu();

struct HostOptions {
  // The folder that holds only the extension library (WebKit loads every
  // library there into its web process).
  std::filesystem::path extensionFolder;
  // Pages reach the bridge only from inside this folder.
  std::filesystem::path browserFolder;
  // What `new ActiveXObject(progid)` and an embedded element's class
  // identifier ("{...}") create; by default registered classes alone.
  std::function<qvcom::HRESULT(std::u16string_view, qvcom::ComPtr<qvcom::IDispatch>*)> createObject;
};

class WebHost final : public qvgtk::WebPageHost {
 public:
  // Listens on a socket in a 0700 folder under the user's runtime folder
  // and prepares the web context (sandbox on, the socket's folder added to
  // it). Null with the reason in `error` when the bridge cannot listen or
  // the extension is missing.
  static std::unique_ptr<WebHost> Create(const HostOptions& options, std::string* error);
  ~WebHost();
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  WebKitWebContext* Context() const { return context_; }
  const std::string& BrowserFolderUri() const { return browserFolderUri_; }
  // A new web view in the host's context; its pages offer `external` as
  // window.external. The bridge lives as long as the view.
  PageBridge* NewWebView(qvcom::IDispatch* external);
  qvgtk::WebPage* NewWebPage() override;
  // The file URI of a file of the browser folder, properly escaped.
  std::string PageUri(const std::string& relativePath) const;

  // Creates an object for a page, through the options' factory.
  qvcom::HRESULT CreateObject(std::u16string_view progIdOrClassId, qvcom::ComPtr<qvcom::IDispatch>* out) const;

  // Internal: the bridge of a page id (null when none).
  PageBridge* BridgeOfPage(std::uint64_t pageId) const;
  void Forget(PageBridge* bridge);
  // Whether a page loaded from `uri` may reach the program (browser_folder.h).
  bool UriAllowed(const char* uri) const;

 private:
  WebHost() = default;
  static gboolean OnNewConnection(GDBusServer*, GDBusConnection* connection, gpointer self);
  static gboolean OnAuthorize(GDBusAuthObserver*, GIOStream*, GCredentials* credentials, gpointer);

  WebKitWebContext* context_ = nullptr;
  GDBusServer* server_ = nullptr;
  GDBusAuthObserver* observer_ = nullptr;
  std::filesystem::path socketFolder_;
  std::string token_;
  std::string browserFolder_;  // resolved
  std::string browserFolderUri_;
  HostOptions options_;
  std::vector<PageBridge*> bridges_;
  // Cleared when the host goes: a connection's calls can still be queued
  // then (a closing page releasing its objects) and must not reach it.
  std::shared_ptr<WebHost*> alive_;
};

// One web view and the objects its pages hold.
class PageBridge final : public qvgtk::WebPage {
 public:
  PageBridge(WebHost& host, WebKitWebView* view, qvcom::IDispatch* external);
  ~PageBridge();
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;

  WebKitWebView* View() const { return view_; }
  // The overlay that holds the view and the embedded controls' widgets;
  // the widget to put in a window.
  GtkWidget* Widget() const override { return overlay_; }
  GtkWidget* WebView() const override { return GTK_WIDGET(view_); }

  // Calls a global function of the page by name and waits for its result
  // in a nested main loop. E_FAIL when the page has no bridge yet, its web
  // process ends or the view goes; DISP_E_UNKNOWNNAME without such a
  // function; DISP_E_EXCEPTION when it throws.
  qvcom::HRESULT CallFunction(const std::u16string& name, const std::vector<qvcom::Variant>& args,
                              qvcom::Variant* result);
  // The same without waiting; calls reach the page in the order posted.
  qvcom::HRESULT PostFunction(const std::u16string& name, const std::vector<qvcom::Variant>& args) override;
  void SetDialogArguments(const qvcom::Variant& arguments) override { dialogArguments_ = arguments; }
  qvcom::Variant ReturnValue() const override { return returnValue_; }
  // Calls a function the page handed over (an event handler).
  qvcom::HRESULT CallPageObject(std::uint64_t id, const std::vector<qvcom::Variant>& args, qvcom::Variant* result,
                                bool wait);
  void ReleasePageObject(std::uint64_t id);

  // True while the page waits in a call into the program.
  bool PageWaits() const { return serving_ > 0; }
  // How many of the page's requests waited for an answer (each a round
  // trip through the bridge), since the view was made.
  std::uint64_t AnsweredRequests() const { return answered_; }
  // Whether the page has a connection to call through.
  bool Connected() const { return connection_ != nullptr; }
  // The embedded controls' widgets, by the element id (for tests).
  GtkWidget* EmbeddedWidget(const std::string& elementId) const;
  // Whether the curtain hides the view until the document has painted itself (for tests).
  bool Covered() const { return covered_; }

  // Internal: a request of the page's extension.
  void Serve(GDBusConnection* connection, const char* method, GVariant* parameters, GDBusMethodInvocation* invocation);

 private:
  friend class WebHost;
  struct Embedded;
  struct Sink;
  std::uint64_t Keep(qvcom::IDispatch* object);
  qvcom::IDispatch* Find(std::uint64_t id) const;
  void Release(std::uint64_t id);
  void DropAll();
  qvcom::HRESULT CallPage(const char* method, GVariant* parameters, qvcom::Variant* result, bool wait);
  static gboolean PlaceChild(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation, gpointer self);
  static gboolean DrawCurtain(GtkWidget* view, cairo_t* cr, gpointer self);
  void KeepDrawn(GtkWidget* view, cairo_t* cr);
  // The page's process goes on: what WebKit has meanwhile is drawn.
  void RedrawIfKeptShown();
  bool PageProcessBusy() const { return serving_ > 0 || awaitingPage_ > 0; }
  // Tab, F6 and Escape that an embedded control let through: the keyboard
  // moves to the next control down the page, or to the page.
  static gboolean OnEmbeddedKey(GtkWidget* control, GdkEventKey* event, gpointer self);
  // The window the view is in, watched for the focus entering a control
  // (or the window coming to the front with the focus in one).
  static void OnHierarchyChanged(GtkWidget* overlay, GtkWidget* previous, gpointer self);
  void WatchWindow(GtkWidget* window);
  void TellControlFocus();
  // Hides what the view shows (or shows it again); see `covered_`.
  void Cover(bool cover);
  // The document has painted itself: the curtain goes a few frames later.
  void LiftCurtainSoon();
  // The page's window.__qvAfterShown: the page has rendered its change;
  // the page hears `token` back once the window has painted the view.
  void TellWhenShown(std::uint64_t token);
  void WindowPainted();
  void StopWatchingPaints();

  WebHost& host_;
  WebKitWebView* view_ = nullptr;
  GtkWidget* overlay_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  qvcom::ComPtr<qvcom::IDispatch> external_;
  qvcom::Variant dialogArguments_;
  qvcom::Variant returnValue_;
  int serving_ = 0;
  int awaitingPage_ = 0;  // calls into the page waited for
  std::uint64_t answered_ = 0;
  bool gone_ = false;
  struct Kept {
    qvcom::ComPtr<qvcom::IDispatch> object;
    int references = 0;
  };
  std::map<std::uint64_t, Kept> objects_;
  std::map<qvcom::IDispatch*, std::uint64_t> ids_;
  std::uint64_t nextId_ = 1;
  std::vector<std::unique_ptr<Embedded>> embedded_;
  // The view keeps showing the last document until the new one has painted
  // itself; a control the new one embeds meanwhile would stand on the last
  // one. A blank curtain drawn over the view, under the controls, hides it.
  bool covered_ = false;
  bool painted_ = true;  // the document has painted itself after loading
  guint curtainTimeout_ = 0;
  guint curtainTick_ = 0;
  int framesToLift_ = 0;
  // What the view drew last, in the view's coordinates. While the page's
  // process is held in a call (a modal question asked from inside the
  // page's call into the program, or the program waiting for the page),
  // WebKit cannot draw the view, and what a moved or closed window
  // uncovers would keep the window's remains; the view is drawn from this
  // image over what WebKit draws. The page cannot change meanwhile.
  cairo_surface_t* kept_ = nullptr;
  int keptWidth_ = 0, keptHeight_ = 0;
  bool keptShown_ = false;  // drawn over WebKit's since the process waits
  std::vector<qvcom::ComPtr<Sink>> sinks_;
  GtkWidget* window_ = nullptr;  // weak
  // Pages waiting for the window to paint the view: each with the view's
  // draws when it asked.
  struct AwaitingShown {
    std::uint64_t token;
    std::uint64_t draws;
  };
  std::vector<AwaitingShown> awaitingShown_;
  std::uint64_t viewDraws_ = 0;
  GdkFrameClock* frameClock_ = nullptr;  // weak
  gulong afterPaint_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qvweb
