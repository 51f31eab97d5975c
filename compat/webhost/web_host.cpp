/*
 * Shows WebKit pages whose scripts use the program's objects over a private D-Bus socket.
 * WebHost::Create starts the server and a web context whose extension gets the address and a
 * token; ServeBridge then finds the PageBridge of a request by its page id. Serve answers what the
 * page asks, and CallPage goes the other way, turning the main loop while it waits. Values cross
 * as WireValue: the program's objects as numbers in objects_, the page's functions as
 * PageFunction. A bridge can be deleted during such a wait, so its alive flag is shared with those
 * who may outlast it.
 */
#include "compat/webhost/web_host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "compat/classes/class_creation.h"
#include "compat/object/connection.h"
#include "compat/object/errorinfo.h"
#include "compat/object/event_info.h"
#include "compat/object/safearray.h"
#include "compat/text/unicode.h"
#include "compat/webhost/bridge_wire.h"
#include "compat/webhost/browser_folder.h"

namespace qvweb {
namespace {

using qvcom::ComPtr;
using qvcom::HRESULT;
using qvcom::IDispatch;
using qvcom::Variant;

constexpr HRESULT kUnknownName = qvcom::DISP_E_UNKNOWNNAME;
// How long the curtain waits at most for a document to tell it has painted.
constexpr guint kCurtainMaxMs = 3000;
// Frames the curtain stays once the document has told: what it painted may
// still be on its way from the web process to the view.
constexpr int kCurtainExtraFrames = 2;

// Set by WebHost::Create, which therefore belongs on the thread that turns the main loop.
// PageFunction and Sink compare their caller's thread with it to decide whether a call may wait
// for the page.
std::thread::id gUiThread;

// Four 32-bit numbers of eight hex digits each make 32 characters; the number 10 is written
// 0000000a. The ninth byte of part is for the closing zero.
std::string RandomToken() {
  std::string token;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", g_random_int());
    token += part;
  }
  return token;
}

// Number and text both go into the message of the D-Bus error through EncodeError; the error's
// name is the same for each failure.
void ReturnError(GDBusMethodInvocation* invocation, HRESULT code, const std::string& text) {
  g_dbus_method_invocation_return_dbus_error(invocation, kErrorName, EncodeError(code, text).c_str());
}

// The text a failed call left: its exception or error information.
std::string FailureText(HRESULT hr, const qvcom::ExcepInfo& excep) {
  // What the call itself reported in excep goes first. TakeErrorInfo is asked only when excep has
  // no description, and the bare number is the last resort: 0x80004005 becomes "Error 0x80004005".
  if (!excep.description.IsEmpty()) return excep.description.ToUtf8();
  if (auto info = qvcom::TakeErrorInfo(); info && !info->description.IsEmpty()) return info->description.ToUtf8();
  if (hr == kUnknownName) return "Unknown name";
  char text[64];
  std::snprintf(text, sizeof text, "Error 0x%08X", static_cast<unsigned>(hr));
  return text;
}

}  // namespace

// A function the page handed over, as an object of the program: calling it
// (by any name, or as the value) calls the function in the page.
class PageFunction final : public qvcom::ComObject<IDispatch> {
 public:
  PageFunction(PageBridge* bridge, std::shared_ptr<bool> alive, std::uint64_t id)
      : bridge_(bridge), alive_(std::move(alive)), id_(id) {}
  // Gives back one use of the function. VariantOfWire makes a new PageFunction for each arrival,
  // even of the same id, so the uses are given back one by one.
  ~PageFunction() override {
    if (*alive_) bridge_->ReleasePageObject(id_);
  }
  HRESULT GetIDOfName(std::u16string_view, qvcom::DISPID* id) override {
    *id = qvcom::DISPID_VALUE;
    return qvcom::S_OK;
  }
  // On the UI thread the call waits for the page and fills result. From another thread it is only
  // posted: result stays as it was, and S_OK means sent, not run.
  HRESULT Invoke(qvcom::DISPID, std::uint16_t, std::span<Variant> args, Variant* result, qvcom::ExcepInfo*) override {
    if (!*alive_) return qvcom::E_FAIL;
    return bridge_->CallPageObject(id_, std::vector<Variant>(args.begin(), args.end()), result,
                                   std::this_thread::get_id() == gUiThread);
  }
  std::uint64_t Id() const { return id_; }

 private:
  // Not owned. The program may keep this object longer than the view lives, so both uses of the
  // pointer test *alive_ first.
  PageBridge* bridge_;
  std::shared_ptr<bool> alive_;
  std::uint64_t id_;
};

// The sink of one object's events, calling the page's functions attached to them.
struct PageBridge::Sink final : qvcom::ComObject<IDispatch> {
  Sink(PageBridge* b, std::shared_ptr<bool> a, ComPtr<IDispatch> s, qvcom::IID i)
      : bridge(b), alive(std::move(a)), source(std::move(s)), iid(i) {}
  HRESULT GetIDOfName(std::u16string_view, qvcom::DISPID*) override { return kUnknownName; }
  // An event from another thread is answered with S_OK before the page's function has to have run,
  // and its result is left untouched. The values are copied, as args belongs to the caller and may
  // be gone by the time they are delivered.
  HRESULT Invoke(qvcom::DISPID id, std::uint16_t, std::span<Variant> args, Variant* result,
                 qvcom::ExcepInfo*) override {
    std::vector<Variant> values(args.begin(), args.end());
    if (std::this_thread::get_id() == gUiThread) return Deliver(id, values, result);
    // Another thread's event: handed to the UI thread, in the order fired.
    struct Pending {
      // This reference keeps the sink itself in being if DropAll lets go of it before the
      // delivery; Deliver then reads alive and stops there.
      ComPtr<Sink> sink;
      qvcom::DISPID id;
      std::vector<Variant> values;
    };
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* p = static_cast<Pending*>(data);
          p->sink->Deliver(p->id, p->values, nullptr);
          return G_SOURCE_REMOVE;
        },
        new Pending{ComPtr<Sink>(this), id, std::move(values)},
        [](gpointer data) { delete static_cast<Pending*>(data); });
    return qvcom::S_OK;
  }
  // Calls the functions attached to this event in the order they were attached. When there is a
  // result to fill, each is waited for and the last answer stands: two handlers giving 1 and 2
  // leave 2, and a last one that fails leaves an empty value. Without a result they are only
  // posted. An event nobody attached to gives S_OK and leaves result alone.
  HRESULT Deliver(qvcom::DISPID id, const std::vector<Variant>& values, Variant* result) {
    if (!*alive) return qvcom::E_FAIL;
    HRESULT hr = qvcom::S_OK;
    // A copy: a handler may detach itself.
    const auto handlers = functions;
    for (const auto& [dispid, fn] : handlers) {
      if (dispid != id) continue;
      Variant r;
      const bool wait = result != nullptr;
      // The cast holds because Attach puts only PageFunction objects into functions.
      hr = bridge->CallPageObject(static_cast<PageFunction*>(fn.Get())->Id(), values, &r, wait);
      if (result) *result = std::move(r);
    }
    return hr;
  }
  PageBridge* bridge;
  std::shared_ptr<bool> alive;
  ComPtr<IDispatch> source;
  qvcom::IID iid;
  // Given by ConnectSink; DropAll needs it together with source and iid to disconnect.
  std::uint32_t cookie = 0;
  // The same event may stand here several times, even with the same function; Detach takes off one
  // entry at a time.
  std::vector<std::pair<qvcom::DISPID, ComPtr<IDispatch>>> functions;
};

// A control laid over an element of the page. objectId is its number in objects_, and Release
// leaves that entry alone as long as this record exists. control is null for an object without
// IWindowedControl, and widget is null when there is nothing to show. rect is what PlaceChild
// hands to the overlay; it is empty until the page sends Place.
struct PageBridge::Embedded {
  std::string elementId;
  std::uint64_t objectId = 0;
  ComPtr<qvcom::IWindowedControl> control;
  GtkWidget* widget = nullptr;
  GdkRectangle rect{0, 0, 0, 0};
};

// Belongs before the first web context is made and before other threads run, since one of them
// might read the environment while it is being changed.
void DrawPagesWithoutGpu() {
  // The same as each view's hardware-acceleration policy NEVER, but known
  // before the first view: WebKit then does not probe for a GPU buffer
  // renderer when its context is made, which with a software driver takes
  // a good part of the start. A value the user set is kept.
  g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
}

// --- the host

std::unique_ptr<WebHost> WebHost::Create(const HostOptions& options, std::string* error) {
  gUiThread = std::this_thread::get_id();
  std::error_code ec;
  const std::filesystem::path extension = options.extensionFolder / "libqvWebExtension.so";
  if (!std::filesystem::is_regular_file(extension, ec)) {
    *error = "The web extension is missing: " + extension.string();
    return nullptr;
  }
  // From here on a failed return runs ~WebHost on a half-built host. The destructor therefore
  // tests each of alive_, server_, observer_, context_ and socketFolder_ before using it, and a
  // new member that needs freeing must be tested there too.
  std::unique_ptr<WebHost> host(new WebHost);
  host->options_ = options;
  host->token_ = RandomToken();
  // A shared cell with the host's address in it. Each connection holds the cell, not the host, and
  // ~WebHost empties it, so a request that arrives afterwards reads null.
  host->alive_ = std::make_shared<WebHost*>(host.get());
  // Pages are named and checked by the folder's resolved name, the one
  // their files resolve to.
  host->browserFolder_ = CanonicalFolder(options.browserFolder.string());
  gchar* uri =
      host->browserFolder_.empty() ? nullptr : g_filename_to_uri(host->browserFolder_.c_str(), nullptr, nullptr);
  host->browserFolderUri_ = uri ? std::string(uri) + "/" : "";
  g_free(uri);
  // A folder of our own for the socket, readable by the user alone.
  const std::filesystem::path runtime = g_get_user_runtime_dir();
  std::string pattern = (runtime / "quorvel-XXXXXX").string();
  std::filesystem::create_directories(runtime, ec);
  // Replaces the six X in pattern itself, so pattern holds the folder's real name afterwards.
  if (!g_mkdtemp_full(pattern.data(), 0700)) {
    *error = "Cannot make the bridge's folder in " + runtime.string();
    return nullptr;
  }
  // Stored only now that the folder has been made, because ~WebHost removes the whole tree named
  // here.
  host->socketFolder_ = pattern;
  const std::string address = "unix:path=" + (host->socketFolder_ / "bridge").string();
  gchar* guid = g_dbus_generate_guid();
  host->observer_ = g_dbus_auth_observer_new();
  g_signal_connect(host->observer_, "authorize-authenticated-peer", G_CALLBACK(&WebHost::OnAuthorize), nullptr);
  // On a Unix socket EXTERNAL goes by the peer's credentials, the same ones OnAuthorize compares;
  // other mechanisms are refused.
  g_signal_connect(host->observer_, "allow-mechanism",
                   G_CALLBACK(+[](GDBusAuthObserver*, const char* mechanism, gpointer) -> gboolean {
                     return g_strcmp0(mechanism, "EXTERNAL") == 0;
                   }),
                   nullptr);
  GError* gerror = nullptr;
  host->server_ =
      g_dbus_server_new_sync(address.c_str(), G_DBUS_SERVER_FLAGS_NONE, guid, host->observer_, nullptr, &gerror);
  g_free(guid);
  if (!host->server_) {
    *error = std::string("The bridge cannot listen: ") + (gerror ? gerror->message : "");
    g_clear_error(&gerror);
    return nullptr;
  }
  // Connected before the start: the server takes no connection until then, so the first one
  // already finds the handler.
  g_signal_connect(host->server_, "new-connection", G_CALLBACK(&WebHost::OnNewConnection), host.get());
  g_dbus_server_start(host->server_);

  // Ephemeral data managers write no cookies, caches or storage to disk; what pages store ends
  // with the context.
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
  host->context_ = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_set_sandbox_enabled(host->context_, TRUE);
  // The web process runs in the sandbox and reaches the bridge only if the socket's folder is let
  // in. That folder goes in writable (FALSE), the browser folder below read-only (TRUE). Both
  // calls belong before the first view, whose process starts with these settings.
  webkit_web_context_add_path_to_sandbox(host->context_, host->socketFolder_.c_str(), FALSE);
  // The extension resolves a page's file to decide whether it is one of ours.
  if (!host->browserFolder_.empty())
    webkit_web_context_add_path_to_sandbox(host->context_, host->browserFolder_.c_str(), TRUE);
  webkit_web_context_set_web_extensions_directory(host->context_, options.extensionFolder.c_str());
  // Address, token and folder, in this order: the extension must unpack them with the same
  // "(sss)". The token comes back in Hello on each connection.
  webkit_web_context_set_web_extensions_initialization_user_data(
      host->context_, g_variant_new("(sss)", address.c_str(), host->token_.c_str(), host->browserFolder_.c_str()));
  // The first host of the process is the one controls ask for web views.
  if (!qvgtk::GetWebPageHost()) qvgtk::SetWebPageHost(host.get());
  return host;
}

// The cell is emptied before the views go, so a request served from here on finds no host.
// Destroying a bridge's widget deletes the bridge, which takes itself off bridges_ through Forget;
// the loop therefore walks a copy. The context is let go after its views, and the socket's folder
// is removed when the server no longer listens.
WebHost::~WebHost() {
  if (qvgtk::GetWebPageHost() == this) qvgtk::SetWebPageHost(nullptr);
  if (alive_) *alive_ = nullptr;
  for (PageBridge* b : std::vector<PageBridge*>(bridges_)) gtk_widget_destroy(b->Widget());
  if (server_) {
    g_dbus_server_stop(server_);
    g_object_unref(server_);
  }
  if (observer_) g_object_unref(observer_);
  if (context_) g_object_unref(context_);
  std::error_code ec;
  if (!socketFolder_.empty()) std::filesystem::remove_all(socketFolder_, ec);
}

gboolean WebHost::OnAuthorize(GDBusAuthObserver*, GIOStream*, GCredentials* credentials, gpointer) {
  // Our own user only.
  GError* error = nullptr;
  // A failed lookup gives -1, which does not match a running process's user, so it is refused just
  // as missing credentials are.
  const uid_t uid = credentials ? g_credentials_get_unix_user(credentials, &error) : uid_t(-1);
  g_clear_error(&error);
  return credentials && uid == ::getuid();
}

namespace {

// One for each connection, owned by the object registered on it and deleted when that registration
// ends. The token is a copy, so Hello can be judged even after the host is gone.
struct ConnectionState {
  std::shared_ptr<WebHost*> host;  // null inside once the host is gone
  bool greeted = false;
  std::string token;
};

void CloseConnection(GDBusConnection* connection) { g_dbus_connection_close(connection, nullptr, nullptr, nullptr); }

// Hello has to come first on each connection. A right token sets greeted; a wrong one gets an
// ordinary empty answer, and then the connection is closed. Any other request before that is an
// error and closes it as well. Once greeted, one connection can serve several views, as each
// request names its page.
void ServeBridge(GDBusConnection* connection, const char*, const char*, const char*, const char* method,
                 GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* state = static_cast<ConnectionState*>(data);
  if (!std::strcmp(method, "Hello")) {
    const char* token = nullptr;
    g_variant_get(parameters, "(&s)", &token);
    state->greeted = state->token == token;
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (!state->greeted) CloseConnection(connection);
    return;
  }
  if (!state->greeted) {
    ReturnError(invocation, qvcom::E_ACCESSDENIED, "Not greeted");
    CloseConnection(connection);
    return;
  }
  guint64 page = 0;
  // Requests other than Hello carry the page id in first place whatever follows, so it can be read
  // before the method is looked at. A new method must keep to this.
  g_variant_get_child(parameters, 0, "t", &page);
  WebHost* host = *state->host;
  PageBridge* bridge = host ? host->BridgeOfPage(page) : nullptr;
  if (!bridge) {
    ReturnError(invocation, qvcom::E_FAIL, "No such page");
    return;
  }
  bridge->Serve(connection, method, parameters, invocation);
}

const GDBusInterfaceVTable kBridgeVTable = {ServeBridge, nullptr, nullptr, {}};

}  // namespace

// The reference taken here keeps the connection after the signal, and the "closed" handler gives
// it back; TRUE tells the server that it was accepted. The object is registered within the handler
// because messages are handled only after it returns, so that even the first Hello finds it.
gboolean WebHost::OnNewConnection(GDBusServer*, GDBusConnection* connection, gpointer self) {
  auto* host = static_cast<WebHost*>(self);
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kBridgeIntrospection, nullptr);
  auto* state = new ConnectionState{host->alive_, false, host->token_};
  g_object_ref(connection);
  g_signal_connect(connection, "closed",
                   G_CALLBACK(+[](GDBusConnection* c, gboolean, GError*, gpointer) { g_object_unref(c); }), nullptr);
  g_dbus_connection_register_object(
      connection, kBridgePath, info->interfaces[0], &kBridgeVTable, state,
      [](gpointer d) { delete static_cast<ConnectionState*>(d); }, nullptr);
  g_dbus_node_info_unref(info);
  return TRUE;
}

// The caller does not own the bridge, nor does bridges_: it is deleted when its overlay widget is
// destroyed. external may be null, as from NewWebPage, and the page then reads null for it.
PageBridge* WebHost::NewWebView(IDispatch* external) {
  WebKitWebView* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, nullptr));
  // The pages are forms and lists (3D views are controls of their own):
  // drawn without the GPU compositor, a page shows without waiting for a
  // GL context to be made, which without a GPU takes most of a second.
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  auto* bridge = new PageBridge(*this, view, external);
  bridges_.push_back(bridge);
  return bridge;
}

qvgtk::WebPage* WebHost::NewWebPage() { return NewWebView(nullptr); }

// Slashes stay and other special characters are escaped: "forms/my list.html" ends as
// "forms/my%20list.html". "?" and "#" become %3F and %23, so they count as part of the file's name
// and cannot start a query or a fragment.
std::string WebHost::PageUri(const std::string& relativePath) const {
  gchar* escaped = g_uri_escape_string(relativePath.c_str(), "/", FALSE);
  std::string uri = browserFolderUri_ + escaped;
  g_free(escaped);
  return uri;
}

// A createObject given in the options decides alone; when it fails, CreateInstance is not tried
// after it. Embed passes a class id in braces, Create the name the script gave.
qvcom::HRESULT WebHost::CreateObject(std::u16string_view progIdOrClassId, ComPtr<IDispatch>* out) const {
  if (options_.createObject) return options_.createObject(progIdOrClassId, out);
  return qvcom::CreateInstance(progIdOrClassId, IDispatch::iid, out->PutVoid());
}

// The views are asked for their ids on each call, so nothing has to be kept in step. A view
// already destroyed is not found, and ServeBridge answers "No such page".
PageBridge* WebHost::BridgeOfPage(std::uint64_t pageId) const {
  for (PageBridge* b : bridges_)
    if (webkit_web_view_get_page_id(b->View()) == pageId) return b;
  return nullptr;
}

void WebHost::Forget(PageBridge* bridge) { std::erase(bridges_, bridge); }

bool WebHost::UriAllowed(const char* uri) const { return FileUriInFolder(uri, browserFolder_); }

// --- one view

PageBridge::PageBridge(WebHost& host, WebKitWebView* view, IDispatch* external)
    : host_(host), view_(view), external_(external) {
  // Back and Forward load the page anew: a page kept in WebKit's cache
  // would come back without announcing itself, and the controls of the page
  // left would stay over it.
  webkit_settings_set_enable_page_cache(webkit_web_view_get_settings(view_), FALSE);
  overlay_ = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay_), GTK_WIDGET(view_));
  g_signal_connect(overlay_, "get-child-position", G_CALLBACK(&PageBridge::PlaceChild), this);
  g_signal_connect(overlay_, "hierarchy-changed", G_CALLBACK(&PageBridge::OnHierarchyChanged), this);
  // Over what the view draws, under the embedded controls: the curtain,
  // or what was drawn last while the page's process waits.
  g_signal_connect_after(view_, "draw", G_CALLBACK(&PageBridge::DrawCurtain), this);
  // The bridge lives exactly as long as this overlay. What is tied to other objects (the window's
  // signals, the frame clock, the timeout) does not end with it and has to be taken back in the
  // destructor.
  g_signal_connect(overlay_, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer self) { delete static_cast<PageBridge*>(self); }), this);
  // A document outside the browser folder holds nothing of ours (one inside
  // says so itself, before it asks for anything).
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer self) {
                     auto* b = static_cast<PageBridge*>(self);
                     // Judged at commit, when the view's URI is that of the arriving document.
                     if (event == WEBKIT_LOAD_COMMITTED && !b->host_.UriAllowed(webkit_web_view_get_uri(v))) {
                       b->DropAll();
                       b->Cover(false);  // such a document tells nothing
                     }
                   }),
                   this);
  g_signal_connect(view_, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
                     auto* b = static_cast<PageBridge*>(self);
                     // Cleared before DropAll: the page functions freed there would otherwise send
                     // ReleasePageObject to a process that has ended. Serve sets the connection
                     // again at the next request.
                     b->connection_ = nullptr;
                     b->DropAll();
                     b->Cover(false);
                   }),
                   this);
}

// Timers and signals that carry this pointer go first. *alive_ turns false before DropAll, because
// deactivating controls and freeing objects may run the program's code: a Sink or PageFunction
// reached from there then returns without touching the bridge that is being destroyed.
PageBridge::~PageBridge() {
  WatchWindow(nullptr);
  StopWatchingPaints();
  if (curtainTimeout_) g_source_remove(curtainTimeout_);
  if (curtainTick_) gtk_widget_remove_tick_callback(GTK_WIDGET(view_), curtainTick_);
  if (kept_) cairo_surface_destroy(kept_);
  host_.Forget(this);
  *alive_ = false;
  gone_ = true;
  DropAll();
  // Last: the page's object may own the host (and the window) itself.
  ComPtr<IDispatch> external = std::move(external_);
}

// Sinks are disconnected first, so that a control being deactivated no longer fires into the page.
// The tables go last, and with them perhaps the last reference to an object. nextId_ is not set
// back: a number still held by the last document does not name an object of the next one.
void PageBridge::DropAll() {
  for (auto& s : sinks_) qvcom::DisconnectSink(s->source.Get(), s->iid, s->cookie);
  sinks_.clear();
  for (auto& e : embedded_) {
    if (e->control) e->control->DeactivateWidget();
    if (e->widget) gtk_widget_destroy(e->widget);
  }
  embedded_.clear();
  objects_.clear();
  ids_.clear();
}

// Each sending of an object to the page counts as one use. The first gives it a new number with
// count 1; sending it again gives the same number with count 2, and two Release requests are
// needed. ids_ goes by the object's address, so an entry must leave both tables together: an
// address left behind could later belong to another object.
std::uint64_t PageBridge::Keep(IDispatch* object) {
  auto it = ids_.find(object);
  if (it == ids_.end()) {
    const std::uint64_t id = nextId_++;
    objects_[id] = Kept{ComPtr<IDispatch>(object), 0};
    it = ids_.emplace(object, id).first;
  }
  ++objects_[it->second].references;
  return it->second;
}

IDispatch* PageBridge::Find(std::uint64_t id) const {
  const auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : it->second.object.Get();
}

// Takes one use back; a number not in the table is ignored. At the last use the object goes,
// unless it is an embedded control, whose entry stays until DropAll.
void PageBridge::Release(std::uint64_t id) {
  const auto it = objects_.find(id);
  if (it == objects_.end() || --it->second.references > 0) return;
  for (const auto& e : embedded_)
    if (e->objectId == id) return;  // an embedded control lives with its page
  // Moved out so that the object is let go at the end of the function, after both tables are in
  // order: its destruction may run code that comes back here.
  ComPtr<IDispatch> object = std::move(it->second.object);
  ids_.erase(object.Get());
  objects_.erase(it);
}

namespace {

WireValue ToWire(PageBridge* bridge, const Variant& value, const std::function<std::uint64_t(IDispatch*)>& keep,
                 int depth = 0);

}  // namespace

Variant VariantOfWire(PageBridge* bridge, const std::shared_ptr<bool>& alive, const WireValue& w,
                      const std::function<IDispatch*(std::uint64_t)>& find);

// Sends one call to the page's side and, with wait, turns the main loop until the answer is there.
// While it turns, the program's other events run: requests of the page, further calls through this
// method, even the end of this view. Callers must not count on state read before the call.
qvcom::HRESULT PageBridge::CallPage(const char* method, GVariant* parameters, Variant* result, bool wait) {
  // Takes over the floating reference of a fresh g_variant_new, so that the early return can free
  // the parameters too.
  g_variant_ref_sink(parameters);
  if (gone_ || !connection_ || g_dbus_connection_is_closed(connection_)) {
    g_variant_unref(parameters);
    return qvcom::E_FAIL;
  }
  // The page's side listens on two paths, and PageWaits() picks one at the moment of sending;
  // ReleasePageObject picks the same way.
  const char* path = PageWaits() ? kPageWaitPath : kPageIdlePath;
  // Without a callback the page's failure is not heard of: S_OK says only that the call was handed
  // to D-Bus.
  if (!wait) {
    g_dbus_connection_call(connection_, nullptr, path, kPageInterface, method, parameters, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    g_variant_unref(parameters);
    return qvcom::S_OK;
  }
  struct Wait {
    GVariant* reply = nullptr;
    GError* error = nullptr;
    bool done = false;
  };
  auto waitState = std::make_shared<Wait>();
  // The callback gets its own share of the state. If the bridge goes while the loop turns, this
  // function returns at once and the answer, coming later, still has a place to be written to.
  auto* holder = new std::shared_ptr<Wait>(waitState);
  // G_MAXINT means no time limit, as the page's function may take as long as it likes; a
  // connection that closes still ends the call with an error. A reply of another type than
  // "((yv))" arrives as an error too.
  g_dbus_connection_call(
      connection_, nullptr, path, kPageInterface, method, parameters, G_VARIANT_TYPE("((yv))"), G_DBUS_CALL_FLAGS_NONE,
      G_MAXINT, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        auto* h = static_cast<std::shared_ptr<Wait>*>(data);
        (*h)->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &(*h)->error);
        (*h)->done = true;
        delete h;
      },
      holder);
  g_variant_unref(parameters);
  // A copy on the stack, because alive_ itself goes with the bridge. awaitingPage_ is a count, as
  // waits can nest, and it is counted down only if the bridge is still there.
  const std::shared_ptr<bool> alive = alive_;
  ++awaitingPage_;
  while (!waitState->done && *alive && !gone_) g_main_context_iteration(nullptr, TRUE);
  if (*alive) {
    --awaitingPage_;
    RedrawIfKeptShown();
  }
  if (!waitState->done || !*alive) return qvcom::E_FAIL;
  // No reply means an error, which DecodeError takes apart into number and text. For
  // DISP_E_EXCEPTION the text becomes error information with the source "Page", so the caller can
  // fetch it as for any failed object call.
  if (!waitState->reply) {
    std::int32_t code = 0;
    std::string text;
    DecodeError(waitState->error, &code, &text);
    g_clear_error(&waitState->error);
    if (code == qvcom::DISP_E_EXCEPTION) {
      qvcom::ErrorInfo info;
      info.source = qvcom::Bstr(u"Page");
      info.description = qvcom::Bstr::FromUtf8(text);
      qvcom::SetErrorInfo(std::move(info));
    }
    return code;
  }
  GVariant* value = g_variant_get_child_value(waitState->reply, 0);
  WireValue w;
  const bool ok = DecodeValue(value, &w);
  g_variant_unref(value);
  g_variant_unref(waitState->reply);
  waitState->reply = nullptr;
  if (!ok) return qvcom::E_FAIL;
  // Numbers the page sends back are looked up in objects_, so an object that went out comes back
  // as the same object. A null result is allowed and drops the value.
  if (result) {
    *result = VariantOfWire(this, alive_, w, [this](std::uint64_t id) { return Find(id); });
  }
  return qvcom::S_OK;
}

namespace {

std::vector<WireValue> ArgsToWire(PageBridge* bridge, const std::vector<Variant>& args,
                                  const std::function<std::uint64_t(IDispatch*)>& keep) {
  std::vector<WireValue> out;
  for (const Variant& a : args) out.push_back(ToWire(bridge, a, keep));
  return out;
}

}  // namespace

// The waiting form: it returns when the page's function has answered, with the main loop turned in
// between, so the view may be gone afterwards.
qvcom::HRESULT PageBridge::CallFunction(const std::u16string& name, const std::vector<Variant>& args, Variant* result) {
  const auto keep = [this](IDispatch* o) { return Keep(o); };
  return CallPage("CallGlobal",
                  g_variant_new("(ts@a(yv))", webkit_web_view_get_page_id(view_), qvtext::Utf16ToUtf8(name).c_str(),
                                EncodeValues(ArgsToWire(this, args, keep))),
                  result, true);
}

// Sends and returns at once, without turning the main loop. That suits signal handlers such as
// WindowPainted and TellControlFocus, in the middle of which other events must not run.
qvcom::HRESULT PageBridge::PostFunction(const std::u16string& name, const std::vector<Variant>& args) {
  const auto keep = [this](IDispatch* o) { return Keep(o); };
  return CallPage("CallGlobal",
                  g_variant_new("(ts@a(yv))", webkit_web_view_get_page_id(view_), qvtext::Utf16ToUtf8(name).c_str(),
                                EncodeValues(ArgsToWire(this, args, keep))),
                  nullptr, false);
}

// id is the page's own number for its function, not one of objects_. The two sides number
// separately, and the tags kPage and kNative tell the numbers apart.
qvcom::HRESULT PageBridge::CallPageObject(std::uint64_t id, const std::vector<Variant>& args, Variant* result,
                                          bool wait) {
  const auto keep = [this](IDispatch* o) { return Keep(o); };
  return CallPage("Invoke",
                  g_variant_new("(tt@a(yv))", webkit_web_view_get_page_id(view_), static_cast<guint64>(id),
                                EncodeValues(ArgsToWire(this, args, keep))),
                  result, wait);
}

// Called from ~PageFunction, where waiting would turn the main loop inside a destructor; so it
// posts and reports nothing.
void PageBridge::ReleasePageObject(std::uint64_t id) {
  if (gone_ || !connection_) return;
  g_dbus_connection_call(connection_, nullptr, PageWaits() ? kPageWaitPath : kPageIdlePath, kPageInterface,
                         "ReleasePageObject", g_variant_new("(tt)", webkit_web_view_get_page_id(view_), id), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

// Lifting stops the timeout and the tick and sets painted_ even when no curtain is down, so that a
// later Place does not lower one for a document already counted as shown. Lowering a curtain that
// is down returns at the comparison, so the time limit runs from the first lowering.
void PageBridge::Cover(bool cover) {
  if (!cover) {
    if (curtainTimeout_) g_source_remove(curtainTimeout_);
    curtainTimeout_ = 0;
    if (curtainTick_) gtk_widget_remove_tick_callback(GTK_WIDGET(view_), curtainTick_);
    curtainTick_ = 0;
    painted_ = true;
  }
  if (covered_ == cover) return;
  covered_ = cover;
  gtk_widget_queue_draw(GTK_WIDGET(view_));
  if (!cover) return;
  // A document that never tells (its load never ends) is shown all the same.
  curtainTimeout_ = g_timeout_add(
      kCurtainMaxMs,
      [](gpointer self) {
        auto* bridge = static_cast<PageBridge*>(self);
        // Cleared first, or Cover(false) would remove the very source that is running, which ends
        // itself by its return value.
        bridge->curtainTimeout_ = 0;
        bridge->Cover(false);
        return G_SOURCE_REMOVE;
      },
      this);
}

// Calls __qvShown in the page with the token once the view has been drawn after this request. The
// number of draws so far is noted with it: asked at 7 draws, a token is told when WindowPainted
// sees 8. The token travels as a double, which is exact up to 2 to the power of 53.
void PageBridge::TellWhenShown(std::uint64_t token) {
  GtkWidget* view = GTK_WIDGET(view_);
  GdkFrameClock* clock = gtk_widget_get_frame_clock(view);
  // A view not on screen shows nothing to wait for.
  if (!clock || !gtk_widget_is_drawable(view)) {
    PostFunction(u"__qvShown", {Variant(static_cast<double>(token))});
    return;
  }
  awaitingShown_.push_back({token, viewDraws_});
  gtk_widget_queue_draw(view);
  // One handler serves all the waiting tokens; StopWatchingPaints takes it off when the list is
  // empty.
  if (afterPaint_) return;
  frameClock_ = clock;
  // The clock belongs to GTK and may go before the bridge. The weak pointer then sets frameClock_
  // to null, and StopWatchingPaints does not disconnect from a clock that is gone.
  g_object_add_weak_pointer(G_OBJECT(frameClock_), reinterpret_cast<gpointer*>(&frameClock_));
  afterPaint_ = g_signal_connect(
      clock, "after-paint",
      G_CALLBACK(+[](GdkFrameClock*, gpointer self) { static_cast<PageBridge*>(self)->WindowPainted(); }), this);
}

// Runs after each frame of the window, which need not have drawn the view; hence the comparison
// with viewDraws_. While tokens are left, another draw is asked for so that another frame comes.
// The list and the signal are settled before the first message is posted.
void PageBridge::WindowPainted() {
  GtkWidget* view = GTK_WIDGET(view_);
  std::vector<std::uint64_t> shown;
  std::erase_if(awaitingShown_, [&](const AwaitingShown& a) {
    // Drawn since it was asked, or no longer drawable (hidden meanwhile).
    if (viewDraws_ == a.draws && gtk_widget_is_drawable(view)) return false;
    shown.push_back(a.token);
    return true;
  });
  if (awaitingShown_.empty()) StopWatchingPaints();
  else
    gtk_widget_queue_draw(view);
  for (std::uint64_t token : shown) PostFunction(u"__qvShown", {Variant(static_cast<double>(token))});
}

void PageBridge::StopWatchingPaints() {
  if (frameClock_) {
    g_signal_handler_disconnect(frameClock_, afterPaint_);
    g_object_remove_weak_pointer(G_OBJECT(frameClock_), reinterpret_cast<gpointer*>(&frameClock_));
  }
  frameClock_ = nullptr;
  afterPaint_ = 0;
}

void PageBridge::LiftCurtainSoon() {
  painted_ = true;
  // A second Painted while the tick runs changes nothing: the count goes on from where it is.
  if (!covered_ || curtainTick_) return;
  framesToLift_ = kCurtainExtraFrames;
  curtainTick_ = gtk_widget_add_tick_callback(
      GTK_WIDGET(view_),
      [](GtkWidget*, GdkFrameClock*, gpointer self) -> gboolean {
        auto* bridge = static_cast<PageBridge*>(self);
        // With two extra frames the first tick counts down to 1 and goes on, the second reaches 0
        // and lifts the curtain. If Page has set painted_ back meanwhile, the tick ends at once
        // and the curtain stays. curtainTick_ is cleared before Cover, which would otherwise
        // remove the callback that is running.
        if (bridge->painted_ && --bridge->framesToLift_ > 0) return G_SOURCE_CONTINUE;
        bridge->curtainTick_ = 0;
        // A newer document came meanwhile: it tells in its turn.
        if (bridge->painted_) bridge->Cover(false);
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

// Has three cases. Covered: the window's background goes over the page. Not covered but busy: the
// kept image goes over it, if the size still fits. Otherwise the fresh drawing is copied for
// later. A covered view that is not busy is copied too, curtain included. FALSE lets the drawing
// go on to the next handler.
gboolean PageBridge::DrawCurtain(GtkWidget* view, cairo_t* cr, gpointer self) {
  auto* bridge = static_cast<PageBridge*>(self);
  ++bridge->viewDraws_;
  const int width = gtk_widget_get_allocated_width(view), height = gtk_widget_get_allocated_height(view);
  const bool busy = bridge->PageProcessBusy();
  if (bridge->covered_) {
    // The window's own background, as where no page is.
    gtk_render_background(gtk_widget_get_style_context(gtk_widget_get_toplevel(view)), cr, 0, 0, width, height);
  } else if (busy) {
    // WebKit has drawn what it could (nothing where a window was, while
    // its process waits): the page as it was last drawn goes over it.
    // WebKit always draws first, so that it takes the frames it is sent.
    if (bridge->kept_ && bridge->keptWidth_ == width && bridge->keptHeight_ == height) {
      cairo_set_source_surface(cr, bridge->kept_, 0, 0);
      cairo_paint(cr);
      // Remembered so that RedrawIfKeptShown asks for a real drawing when the wait is over.
      bridge->keptShown_ = true;
    }
    return FALSE;
  }
  if (!busy) bridge->KeepDrawn(view, cr);
  return FALSE;
}

// Called where a wait ends: in CallPage after awaitingPage_ is counted down, and at the end of
// Serve after serving_ is. If PageProcessBusy() still holds, keptShown_ stays set and a later call
// does the redraw.
void PageBridge::RedrawIfKeptShown() {
  if (!keptShown_ || PageProcessBusy()) return;
  keptShown_ = false;
  // WebKit may have asked to draw a new frame meanwhile, and been answered
  // with the image.
  gtk_widget_queue_draw(GTK_WIDGET(view_));
}

// Copies only the clip, the part drawn this time; the rest of kept_ still holds what earlier draws
// left. With an empty clip there is nothing to copy.
void PageBridge::KeepDrawn(GtkWidget* view, cairo_t* cr) {
  GdkRectangle clip;
  if (!gdk_cairo_get_clip_rectangle(cr, &clip)) return;
  const int width = gtk_widget_get_allocated_width(view), height = gtk_widget_get_allocated_height(view);
  cairo_surface_t* target = cairo_get_target(cr);
  // A new size drops the old image, as its parts no longer fit. The surface is at least 1 by 1
  // even for a view of size 0, while keptWidth_ and keptHeight_ keep the real size for the
  // comparison.
  if (!kept_ || keptWidth_ != width || keptHeight_ != height) {
    if (kept_) cairo_surface_destroy(kept_);
    // Of the window's own kind: the copies below stay in the X server.
    kept_ = cairo_surface_create_similar(target, CAIRO_CONTENT_COLOR, std::max(width, 1), std::max(height, 1));
    keptWidth_ = width;
    keptHeight_ = height;
  }
  // Where the view's origin lies on the surface drawn to.
  double x = 0, y = 0;
  // With the view's origin at (10, 40) on the target, the target is set as source at (-10, -40),
  // so that its pixel (10, 40) lands on (0, 0) of the copy.
  cairo_user_to_device(cr, &x, &y);
  cairo_t* copy = cairo_create(kept_);
  gdk_cairo_rectangle(copy, &clip);
  cairo_clip(copy);
  // SOURCE replaces the old pixels; the default operator would blend the new ones over them.
  cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(copy, target, -x, -y);
  cairo_paint(copy);
  cairo_destroy(copy);
}

// Moves the focus out of an embedded control. Escape goes to the page; Tab and F6 go to the next
// control, or the previous one with Shift, and past the last to the page. TRUE ends the key's
// handling, FALSE leaves it to GTK and the control.
gboolean PageBridge::OnEmbeddedKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* bridge = static_cast<PageBridge*>(self);
  GtkWidget* overlay = bridge->overlay_;
  GtkWidget* window = gtk_widget_get_toplevel(overlay);
  GtkWidget* focus = GTK_IS_WINDOW(window) ? gtk_window_get_focus(GTK_WINDOW(window)) : nullptr;
  // Only keys a control on the page let through; the page's own keys are WebKit's.
  if (!focus || focus == GTK_WIDGET(bridge->view_) || !gtk_widget_is_ancestor(focus, overlay)) return FALSE;
  if (event->keyval == GDK_KEY_Escape) {
    // Back to the page around the control.
    gtk_widget_grab_focus(GTK_WIDGET(bridge->view_));
    return TRUE;
  }
  const bool tab =
      event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_KP_Tab || event->keyval == GDK_KEY_ISO_Left_Tab;
  if (!tab && event->keyval != GDK_KEY_F6) return FALSE;
  // The next control down the page, as the page lays them out (GTK would
  // order them by their middles, with the page's view among them), then
  // the page itself.
  const bool back = (event->state & GDK_SHIFT_MASK) != 0 || event->keyval == GDK_KEY_ISO_Left_Tab;
  std::vector<GtkWidget*> order;
  for (const auto& e : bridge->embedded_)
    if (e->widget && gtk_widget_get_mapped(e->widget)) order.push_back(e->widget);
  // Sorts by the top edge, then the left edge, measured from the overlay: controls at x, y of
  // (200, 10), (0, 50) and (10, 10) are visited as (10, 10), (200, 10), (0, 50).
  std::stable_sort(order.begin(), order.end(), [overlay](GtkWidget* a, GtkWidget* b) {
    int ax = 0, ay = 0, bx = 0, by = 0;
    gtk_widget_translate_coordinates(a, overlay, 0, 0, &ax, &ay);
    gtk_widget_translate_coordinates(b, overlay, 0, 0, &bx, &by);
    return ay != by ? ay < by : ax < bx;
  });
  std::ptrdiff_t here = -1;
  for (std::size_t i = 0; i < order.size(); ++i)
    if (focus == order[i] || gtk_widget_is_ancestor(focus, order[i])) here = static_cast<std::ptrdiff_t>(i);
  const GtkDirectionType direction = back ? GTK_DIR_TAB_BACKWARD : GTK_DIR_TAB_FORWARD;
  const std::ptrdiff_t step = back ? -1 : 1;
  // With three controls and the focus in order[1], Tab tries index 2 and then gives up; Shift+Tab
  // tries index 0. A control with nothing to focus returns FALSE and the next one is tried. If the
  // focus is in none of the mapped controls, here is -1 and the loop does not run.
  for (std::ptrdiff_t i = here + step; here >= 0 && i >= 0 && i < static_cast<std::ptrdiff_t>(order.size()); i += step)
    if (gtk_widget_child_focus(order[static_cast<std::size_t>(i)], direction)) return TRUE;
  gtk_widget_grab_focus(GTK_WIDGET(bridge->view_));
  // The page goes on from the control's place in its order: the links
  // after the last control are reached, as in any page.
  if (here >= 0)
    for (const auto& e : bridge->embedded_)
      if (e->widget == order[static_cast<std::size_t>(here)] && !e->elementId.empty())
        bridge->PostFunction(u"__qvFocusBeside", {Variant(qvtext::Utf8ToUtf16(e->elementId)), Variant(back)});
  return TRUE;
}

// Also runs when the overlay leaves its window. The topmost widget is then no GtkWindow, and
// WatchWindow gets null.
void PageBridge::OnHierarchyChanged(GtkWidget* overlay, GtkWidget*, gpointer self) {
  GtkWidget* top = gtk_widget_get_toplevel(overlay);
  static_cast<PageBridge*>(self)->WatchWindow(GTK_IS_WINDOW(top) ? top : nullptr);
}

// Moves the focus signals from the old window to the new one; null only lets go, as the destructor
// needs. Both handlers carry this as their data, so one call takes them off. If the window goes
// first, the weak pointer sets window_ to null.
void PageBridge::WatchWindow(GtkWidget* window) {
  if (window == window_) return;
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  }
  window_ = window;
  if (!window_) return;
  g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  // Fits both signals, as each passes one pointer between the instance and the data: the focus
  // widget or the property's description. Neither is read; TellControlFocus asks the window
  // itself.
  const auto tell = +[](GtkWidget*, gpointer, gpointer self) { static_cast<PageBridge*>(self)->TellControlFocus(); };
  // After GTK's own handler, which moves the focus.
  g_signal_connect_after(window_, "set-focus", G_CALLBACK(tell), this);
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(tell), this);
}

// The focus may lie deep inside a control, such as an entry in a scrolled window, so ancestors
// count as well. The first control that holds it is told to the page by its element's id.
void PageBridge::TellControlFocus() {
  // The page's own focus is WebKit's to tell; a control's is ours, as the
  // page holds the control.
  if (!window_ || !gtk_window_is_active(GTK_WINDOW(window_))) return;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window_));
  if (!focus) return;
  for (const auto& e : embedded_)
    if (e->widget && !e->elementId.empty() && (focus == e->widget || gtk_widget_is_ancestor(focus, e->widget))) {
      PostFunction(u"__qvControlFocus", {Variant(qvtext::Utf8ToUtf16(e->elementId))});
      return;
    }
}

GtkWidget* PageBridge::EmbeddedWidget(const std::string& elementId) const {
  for (const auto& e : embedded_)
    if (e->elementId == elementId) return e->widget;
  return nullptr;
}

// Gives an embedded control the rect of the last Place, which asks for a new layout so that GTK
// comes here again. FALSE leaves any other child to the overlay's own rules.
gboolean PageBridge::PlaceChild(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation, gpointer self) {
  auto* bridge = static_cast<PageBridge*>(self);
  for (const auto& e : bridge->embedded_)
    if (e->widget == widget) {
      *allocation = e->rect;
      return TRUE;
    }
  return FALSE;
}

namespace {

// Arrays are converted element by element, each level counting depth up. At kMaxWireDepth an array
// is no longer opened but goes to the number conversion at the end, which bounds the recursion
// even for an array that contains itself. What does not convert to a number becomes an empty
// value.
WireValue ToWire(PageBridge* bridge, const Variant& in, const std::function<std::uint64_t(IDispatch*)>& keep,
                 int depth) {
  const Variant value = in.Dereferenced();
  switch (value.Type()) {
    case qvcom::VT_EMPTY: return {};
    case qvcom::VT_NULL: return WireValue::Tagged(WireTag::kNull);
    case qvcom::VT_BOOL: return WireValue::Bool(value.BoolValue() != 0);
    case qvcom::VT_BSTR: return WireValue::String(value.StringValue().ToUtf8());
    case qvcom::VT_I4:
    case qvcom::VT_I2:
    case qvcom::VT_I1:
    case qvcom::VT_UI1:
    case qvcom::VT_UI2:
    // Keeping the low 32 bits preserves the sign: -1 masked is 4294967295, and the cast makes it
    // -1 again.
    case qvcom::VT_INT: return WireValue::Int(static_cast<std::int32_t>(value.IntegerValue() & 0xFFFFFFFF));
    case qvcom::VT_DISPATCH:
    case qvcom::VT_UNKNOWN: {
      ComPtr<IDispatch> disp = qvcom::QueryAs<IDispatch>(value.UnknownValue());
      if (!disp) return WireValue::Tagged(WireTag::kNull);
      // A function that came from the page goes back under its own number, so the script gets its
      // function and not a wrapper around it. It takes no entry in objects_.
      if (auto* fn = dynamic_cast<PageFunction*>(disp.Get())) return WireValue::Object(WireTag::kPage, fn->Id());
      return WireValue::Object(WireTag::kNative, keep(disp.Get()));
    }
    case qvcom::VT_DATE: return WireValue::String(value.ToBstr().ToUtf8());
    default: break;
  }
  if ((value.Type() & qvcom::VT_ARRAY) && value.ArrayValue() && depth < kMaxWireDepth) {
    WireValue array = WireValue::Tagged(WireTag::kArray);
    for (const Variant& e : value.ArrayValue()->Elements()) array.items.push_back(ToWire(bridge, e, keep, depth + 1));
    return array;
  }
  bool ok = false;
  const double d = value.ToDouble(&ok);
  if (!ok) return {};
  // Whole numbers in the 32-bit range go as Int: 3.0 becomes 3. 2147483648.0 and 0.5 stay Double,
  // and so does -0.0, whose sign an Int would lose. NaN fails the first comparison, an infinity
  // the range.
  if (std::trunc(d) == d && d >= -2147483648.0 && d <= 2147483647.0 && !(d == 0 && std::signbit(d)))
    return WireValue::Int(static_cast<std::int32_t>(d));
  return WireValue::Double(d);
}

}  // namespace

// The way back from ToWire. A number no longer in the table gives null, not an error. Each kPage
// value makes a new PageFunction, which returns its one use when it is destroyed. Tags without a
// case here, kMethod among them, give an empty value.
Variant VariantOfWire(PageBridge* bridge, const std::shared_ptr<bool>& alive, const WireValue& w,
                      const std::function<IDispatch*(std::uint64_t)>& find) {
  switch (w.tag) {
    case WireTag::kNull: return Variant::Null();
    case WireTag::kBool: return Variant(w.boolean);
    case WireTag::kInt: return Variant(w.integer);
    case WireTag::kDouble: return Variant(w.real);
    case WireTag::kString: return Variant(qvcom::Bstr::FromUtf8(w.text));
    case WireTag::kNative: {
      IDispatch* object = find(w.id);
      return object ? Variant(object) : Variant::Null();
    }
    case WireTag::kPage: {
      auto fn = qvcom::MakeObject<PageFunction>(bridge, alive, w.id);
      return Variant(static_cast<IDispatch*>(fn.Get()));
    }
    case WireTag::kArray: {
      auto array = qvcom::SafeArray::Vector(qvcom::VT_VARIANT, static_cast<std::uint32_t>(w.items.size()));
      for (std::size_t i = 0; i < w.items.size(); ++i)
        array->Elements()[i] = VariantOfWire(bridge, alive, w.items[i], find);
      return Variant::Array(std::move(array));
    }
    default: return Variant();
  }
}

// --- requests of the page

void PageBridge::Serve(GDBusConnection* connection, const char* method, GVariant* parameters,
                       GDBusMethodInvocation* invocation) {
  // Tested on each request and not just at the greeting, as the view may have gone to another
  // document since the last one.
  if (!host_.UriAllowed(webkit_web_view_get_uri(view_))) {
    ReturnError(invocation, qvcom::E_ACCESSDENIED, "This page may not reach the program");
    return;
  }
  // CallPage talks over the connection of the latest request, so a page can be called only after
  // it has asked for something.
  connection_ = connection;
  // Release, Place and Page come without waiting for the answer.
  if (!(g_dbus_message_get_flags(g_dbus_method_invocation_get_message(invocation)) &
        G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED))
    ++answered_;
  const auto keep = [this](IDispatch* o) { return Keep(o); };
  const auto find = [this](std::uint64_t id) { return Find(id); };
  const std::shared_ptr<bool> alive = alive_;
  // Objects in the answer go through Keep, so each one sent counts as a use that the page gives
  // back with Release.
  auto reply = [&](const Variant& v) {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@(yv))", EncodeValue(ToWire(this, v, keep))));
  };
  ++serving_;
  // Runs on each way out, the early returns included, so serving_ cannot stay too high. The flag
  // is tested first because Invoke, further down, may have deleted the bridge.
  struct Done {
    PageBridge* self;
    std::shared_ptr<bool> alive;
    ~Done() {
      if (!*alive) return;
      --self->serving_;
      self->RedrawIfKeptShown();
    }
  } done{this, alive};

  if (!std::strcmp(method, "Page")) {
    // A new document of this page: what the last one held goes.
    DropAll();
    // No curtain yet: with painted_ false, the first Place that shows a control lowers it.
    painted_ = false;
    returnValue_ = Variant();
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  if (!std::strcmp(method, "Painted")) {
    LiftCurtainSoon();
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  if (!std::strcmp(method, "Shown")) {
    guint64 token = 0;
    g_variant_get(parameters, "(tt)", nullptr, &token);
    // The answer to this request says only that it was noted; the showing itself is told later
    // through __qvShown.
    TellWhenShown(token);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  if (!std::strcmp(method, "Embed")) {
    const char* classId = nullptr;
    const char* elementId = nullptr;
    g_variant_get(parameters, "(t&s&s)", nullptr, &classId, &elementId);
    ComPtr<IDispatch> object;
    const HRESULT hr = host_.CreateObject(u"{" + qvtext::Utf8ToUtf16(classId) + u"}", &object);
    if (qvcom::Failed(hr)) {
      ReturnError(invocation, hr, "Cannot create the control");
      return;
    }
    auto embedded = std::make_unique<Embedded>();
    embedded->elementId = elementId;
    embedded->control = object.As<qvcom::IWindowedControl>();
    void* widget = nullptr;
    // An object that has no widget is still kept and answered with its number, so scripts can use
    // it; Place and Focus then pass over it.
    if (embedded->control && qvcom::Succeeded(embedded->control->ActivateWidget(&widget)) && widget) {
      embedded->widget = GTK_WIDGET(widget);
      gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), embedded->widget);
      // Before the control's own container (a scrolled window takes Ctrl+Tab).
      g_signal_connect(embedded->widget, "key-press-event", G_CALLBACK(&PageBridge::OnEmbeddedKey), this);
      // Lets gtk_widget_show_all in Place reach the widget even if the control had excluded it.
      gtk_widget_set_no_show_all(embedded->widget, FALSE);
    }
    const Variant v(object.Get());
    embedded->objectId = Keep(object.Get());
    embedded_.push_back(std::move(embedded));
    g_dbus_method_invocation_return_value(
        invocation,
        g_variant_new("(@(yv))", EncodeValue(WireValue::Object(WireTag::kNative, embedded_.back()->objectId))));
    return;
  }
  if (!std::strcmp(method, "Focus")) {
    // The page's keyboard reached a control's place: the keys go to the control.
    // After this request: the control may tell the page at once (a tree
    // selects a row as it takes the focus), which the page, no longer
    // waiting, must hear as any other event.
    struct Focusing {
      PageBridge* bridge;
      std::shared_ptr<bool> alive;
      guint64 object = 0;
    };
    auto* focusing = new Focusing{this, alive_};
    g_variant_get(parameters, "(tt)", nullptr, &focusing->object);
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          const auto* f = static_cast<Focusing*>(data);
          // The control is looked up again by its number, as the page may have dropped it before
          // the idle handler runs. gtk_widget_child_focus looks for something focusable inside; if
          // it finds nothing, the widget itself is asked to take the focus.
          if (*f->alive)
            for (auto& e : f->bridge->embedded_)
              if (e->objectId == f->object && e->widget && gtk_widget_get_mapped(e->widget) &&
                  !gtk_widget_child_focus(e->widget, GTK_DIR_TAB_FORWARD))
                gtk_widget_grab_focus(e->widget);
          return G_SOURCE_REMOVE;
        },
        focusing, [](gpointer data) { delete static_cast<Focusing*>(data); });
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  if (!std::strcmp(method, "Place")) {
    guint64 object = 0;
    gint32 x = 0, y = 0, w = 0, h = 0;
    gboolean visible = FALSE;
    g_variant_get(parameters, "(ttiiiib)", nullptr, &object, &x, &y, &w, &h, &visible);
    for (auto& e : embedded_) {
      if (e->objectId != object || !e->widget) continue;
      // A negative size becomes 0, since a rectangle for GTK must not be negative. Such a control
      // is hidden below, as show needs both sides above 0.
      e->rect = GdkRectangle{x, y, std::max(w, 0), std::max(h, 0)};
      e->control->SetWidgetRect({x, y, e->rect.width, e->rect.height});
      const bool show = visible && w > 0 && h > 0;
      // A control is to be seen before its document has told of its painting: the curtain covers
      // the view until Painted or the time limit lifts it.
      if (show && !painted_) Cover(true);
      // Only when it was hidden: show_all on each move would also bring out children that the
      // control has hidden on purpose.
      if (show && !gtk_widget_get_visible(e->widget)) gtk_widget_show_all(e->widget);
      if (!show) gtk_widget_hide(e->widget);
      gtk_widget_queue_resize(overlay_);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  if (!std::strcmp(method, "DialogArguments")) {
    reply(dialogArguments_);
    return;
  }
  if (!std::strcmp(method, "ReturnValue")) {
    GVariant* value = nullptr;
    g_variant_get(parameters, "(t@(yv))", nullptr, &value);
    WireValue w;
    const bool decoded = DecodeValue(value, &w);
    g_variant_unref(value);
    // Here and for the arguments below, a value that does not decode ends the connection, after
    // the error has been sent.
    if (!decoded) {
      ReturnError(invocation, qvcom::E_INVALIDARG, "Malformed request");
      CloseConnection(connection);
      return;
    }
    // A later ReturnValue replaces this one, and a new document sets it back to empty.
    returnValue_ = VariantOfWire(this, alive_, w, find);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  if (!std::strcmp(method, "External")) {
    reply(external_ ? Variant(external_.Get()) : Variant::Null());
    return;
  }
  if (!std::strcmp(method, "Release")) {
    guint64 object = 0;
    g_variant_get_child(parameters, 1, "t", &object);
    Release(object);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  if (!std::strcmp(method, "Create")) {
    const char* progId = nullptr;
    g_variant_get_child(parameters, 1, "&s", &progId);
    ComPtr<IDispatch> object;
    const HRESULT hr = host_.CreateObject(qvtext::Utf8ToUtf16(progId), &object);
    if (qvcom::Failed(hr)) {
      ReturnError(invocation, hr, std::string("Automation server can't create object"));
      return;
    }
    // The local reference ends with this block; the reply puts the object into objects_, which
    // holds it until the page releases it.
    reply(Variant(object.Get()));
    return;
  }
  if (!std::strcmp(method, "Attach") || !std::strcmp(method, "Detach")) {
    guint64 object = 0, fnId = 0;
    const char* name = nullptr;
    g_variant_get(parameters, "(tt&st)", nullptr, &object, &name, &fnId);
    IDispatch* source = Find(object);
    qvcom::IID iid{};
    qvcom::DISPID dispid = 0;
    // An unknown object or event name is answered with FALSE, not with an error.
    if (!source || qvcom::Failed(qvcom::FindEventId(source, qvtext::Utf8ToUtf16(name), &iid, &dispid))) {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
      return;
    }
    // One sink serves all functions attached to the same object and event interface. It is
    // connected at the first Attach and stays connected until DropAll, even with its list of
    // functions empty.
    Sink* sink = nullptr;
    for (auto& s : sinks_)
      if (s->source.Get() == source && s->iid == iid) sink = s.Get();
    bool ok = false;
    if (!std::strcmp(method, "Attach")) {
      if (!sink) {
        auto made = qvcom::MakeObject<Sink>(this, alive_, ComPtr<IDispatch>(source), iid);
        // The sink joins sinks_ only when ConnectSink has succeeded, so that DropAll disconnects
        // only what was connected.
        if (qvcom::Succeeded(qvcom::ConnectSink(source, iid, static_cast<IDispatch*>(made.Get()), &made->cookie))) {
          sinks_.push_back(made);
          sink = made.Get();
        }
      }
      if (sink) {
        auto fn = qvcom::MakeObject<PageFunction>(this, alive_, fnId);
        sink->functions.emplace_back(dispid, ComPtr<IDispatch>(static_cast<IDispatch*>(fn.Get())));
        ok = true;
      }
    } else {
      // The page hands the same function over with the same id; this use's
      // count goes with the temporary object.
      auto given = qvcom::MakeObject<PageFunction>(this, alive_, fnId);
      if (sink) {
        for (auto it = sink->functions.begin(); it != sink->functions.end(); ++it) {
          if (it->first == dispid && static_cast<PageFunction*>(it->second.Get())->Id() == fnId) {
            sink->functions.erase(it);
            ok = true;
            // One entry for each Detach: a function attached twice has to be detached twice.
            break;
          }
        }
      }
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", ok));
    return;
  }
  // Get, Put, Call on an object of the page's table.
  guint64 objectId = 0;
  const char* name = nullptr;
  GVariant* argsVariant = nullptr;
  g_variant_get(parameters, "(tt&s@a(yv))", nullptr, &objectId, &name, &argsVariant);
  std::vector<WireValue> wireArgs;
  const bool decoded = DecodeValues(argsVariant, &wireArgs);
  g_variant_unref(argsVariant);
  if (!decoded) {
    ReturnError(invocation, qvcom::E_INVALIDARG, "Malformed request");
    CloseConnection(connection);
    return;
  }
  // Holds the object through the call. While Invoke runs, a Release or a new document may be
  // served and drop the table's reference.
  ComPtr<IDispatch> object(Find(objectId));
  if (!object) {
    ReturnError(invocation, qvcom::E_FAIL, "The object is gone");
    return;
  }
  std::vector<Variant> args;
  for (const WireValue& w : wireArgs) args.push_back(VariantOfWire(this, alive_, w, find));
  qvcom::DISPID id = 0;
  HRESULT hr = object->GetIDOfName(qvtext::Utf8ToUtf16(name), &id);
  if (qvcom::Failed(hr)) {
    ReturnError(invocation, hr, "Object doesn't support this property or method");
    return;
  }
  std::uint16_t flags = qvcom::DISPATCH_METHOD;
  if (!std::strcmp(method, "Get")) {
    // A method is read as a function that calls it; so is every member of
    // an object that does not describe its members.
    const qvcom::TypeInfo* info = nullptr;
    bool isMethod = true;
    if (qvcom::Succeeded(object->GetTypeInfo(&info)) && info) {
      // A member listed as both method and readable property counts as a property. An id that the
      // description does not list stays a method.
      for (const auto& m : info->members)
        if (m.id == id) isMethod = (m.kinds & qvcom::DISPATCH_METHOD) && !(m.kinds & qvcom::DISPATCH_PROPERTYGET);
    }
    if (isMethod && args.empty()) {
      const WireValue marker = WireValue::Tagged(WireTag::kMethod);
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(@(yv))", EncodeValue(marker)));
      return;
    }
    flags = qvcom::DISPATCH_PROPERTYGET;
  } else if (!std::strcmp(method, "Put")) {
    flags = qvcom::DISPATCH_PROPERTYPUT;
  } else {
    // A script's call may also mean reading a property with arguments, so both kinds are allowed
    // and the object decides.
    flags = qvcom::DISPATCH_METHOD | qvcom::DISPATCH_PROPERTYGET;
  }
  // Otherwise FailureText could show the text of an earlier failure for this one.
  qvcom::ClearErrorInfo();
  Variant result;
  qvcom::ExcepInfo excep;
  hr = object->Invoke(id, flags, args, &result, &excep);
  // The call may have closed the view and deleted this bridge. The reply goes through Keep and its
  // tables, so nothing more may be done here.
  if (!*alive) return;
  if (qvcom::Failed(hr)) {
    // For an exception, the object's own code goes to the page when it gave one; a code of 0
    // leaves DISP_E_EXCEPTION itself.
    ReturnError(invocation, hr == qvcom::DISP_E_EXCEPTION && excep.code ? excep.code : hr, FailureText(hr, excep));
    return;
  }
  if (flags == qvcom::DISPATCH_PROPERTYPUT) g_dbus_method_invocation_return_value(invocation, nullptr);
  else
    reply(result);
}

}  // namespace qvweb
