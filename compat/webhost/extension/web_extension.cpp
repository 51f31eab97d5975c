// The web-process extension: gives pages inside the program's browser
// folder `window.external`, `new ActiveXObject(progid)` and proxies of
// embedded controls. Every proxy forwards reads, writes and calls to the
// program over a private peer-to-peer D-Bus connection and waits for the
// answer on a private main context, which also serves the program's calls
// into the page meanwhile. Loaded by WebKit from a folder holding only this
// library; it links nothing of ours but the wire code.
#include <webkit2/webkit-web-extension.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "compat/webhost/bridge_wire.h"
#include "compat/webhost/browser_folder.h"

namespace {

using qvweb::WireTag;
using qvweb::WireValue;

// Used in both directions: from the program it means that a proxy has no such member, which
// Forward can report without throwing, and ServePageCall answers it when the page has no function
// to call.
constexpr std::int32_t kUnknownName = static_cast<std::int32_t>(0x80020006u);
// Serves both as the script class's name and as the key under which ProxyClassOf stores the class
// on its context.
constexpr char kProxyClass[] = "QvlObject";
// Builds the exception in script, since the native throw used as fallback in ThrowError carries
// only a message, while scripts may read number and description. Object.defineProperty without
// further flags makes the helper read-only and hidden from enumeration, so a page cannot replace
// it by assignment.
constexpr char kScriptHelpers[] =
    "(function(){"
    "var t=function(n,m){var e=new Error(m);e.number=n;e.description=m;throw e;};"
    "Object.defineProperty(window,'__qvThrow',{value:t});"
    "})();";

// The state of the whole web process, shared by its pages: one connection, one wait context, and
// the page objects kept apart by page id. It is filled in once by the initialize function at the
// end, before the signal that sets up pages is connected.
struct Extension {
  WebKitWebExtension* extension = nullptr;
  GDBusConnection* connection = nullptr;
  // Iterated by CallProgram while a script waits. Whatever is bound to it, such as replies and the
  // calls on the wait path, is therefore held back while no script waits.
  GMainContext* waitContext = nullptr;
  std::string browserFolder;  // resolved
  int waiting = 0;
  // Set by the connection's "closed" signal, which is delivered on waitContext and so may come
  // late; CallProgram also asks the connection itself.
  bool closed = false;
  // Page objects handed to the program, by id, per page; each counted once
  // per handing over and released by the program as often.
  struct Held {
    // A strong reference: the script object stays alive until the program has released it as often
    // as it was handed over, or a new main document replaces the page's old one.
    JSCValue* value;
    int count;
  };
  std::map<std::uint64_t, std::map<std::uint64_t, Held>> pageObjects;
  // Shared by all pages and not reset for a new document, so an id left over from an old document
  // cannot name a newer object. Ids start at 1.
  std::uint64_t nextPageObject = 1;
};

// Allocated once and not destroyed, so callbacks and script finalizers that run while the process
// ends still find it.
Extension& Ext() {
  static Extension* e = new Extension;
  return *e;
}

// An empty folder refuses everything, so no page passes before initialization has stored one.
bool AllowedUri(const char* uri) { return qvweb::FileUriInFolder(uri, Ext().browserFolder); }

// An object of the program, by its id in the page's table.
struct Proxy {
  // An id has a meaning only together with its page, as each page has its own table in the
  // program; the two travel together in every request about the object.
  std::uint64_t page;
  std::uint64_t id;
};

// The script object's instance: the proxy, and the members the program
// said are methods. An object's members keep their kind, so reading one of
// these again makes its function here instead of asking the program.
struct ProxyInstance : Proxy {
  // Filled by GetProperty when the program answers a read with kMethod, and lives as long as the
  // script object does.
  std::set<std::string> methods;
};

// Proxies already made, by page and id, so one object is one script object.
std::map<std::pair<std::uint64_t, std::uint64_t>, JSCWeakValue*>& ProxyCache() {
  // The entries are weak so that the cache does not keep script objects alive; a strong one would
  // stop the finalizer in ProxyClassOf from running and the program from getting its reference
  // back.
  static auto* cache = new std::map<std::pair<std::uint64_t, std::uint64_t>, JSCWeakValue*>;
  return *cache;
}

// Calls the program and waits for its answer, serving its calls into the
// page meanwhile. Null with `error` set when the call failed.
GVariant* CallProgram(const char* method, GVariant* parameters, const GVariantType* replyType, GError** error) {
  Extension& ext = Ext();
  if (!ext.connection || ext.closed || g_dbus_connection_is_closed(ext.connection)) {
    // Parameters arrive floating and the send would have consumed them. Sinking and dropping them
    // here keeps the same rule for the caller: they are gone after the call, whatever its outcome.
    if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
    g_set_error(error, G_IO_ERROR, G_IO_ERROR_CLOSED, "The program has closed the connection");
    return nullptr;
  }
  // Can live on the stack because the function does not return before the callback has set done.
  // Calls nest: if the program calls the page during a wait and that script calls the program, the
  // inner loop may receive the outer reply; it then marks the outer Wait, and the outer loop ends
  // once the inner call has returned.
  struct Wait {
    GVariant* reply = nullptr;
    GError* error = nullptr;
    bool done = false;
  } wait;
  // GDBus delivers a reply on the context that is thread-default when the call is made. Without
  // this push it would go to the main loop, which does not run during the wait, and the loop below
  // would never end.
  g_main_context_push_thread_default(ext.waitContext);
  ++ext.waiting;
  // G_MAXINT means no timeout: the script waits as long as the program takes. If the connection
  // closes, GDBus finishes the pending call with an error, which also ends the wait.
  g_dbus_connection_call(
      ext.connection, nullptr, qvweb::kBridgePath, qvweb::kBridgeInterface, method, parameters, replyType,
      G_DBUS_CALL_FLAGS_NONE, G_MAXINT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* w = static_cast<Wait*>(data);
        w->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &w->error);
        w->done = true;
      },
      &wait);
  while (!wait.done) g_main_context_iteration(ext.waitContext, TRUE);
  --ext.waiting;
  g_main_context_pop_thread_default(ext.waitContext);
  // On failure the reply is null and the error passes to the caller, who must free it. On success
  // the caller owns the reply.
  if (wait.error) g_propagate_error(error, wait.error);
  return wait.reply;
}

// For notices that need no answer. Without a callback the message is marked as expecting no reply,
// so a failure goes unnoticed. It shares the connection with CallProgram, so a notice sent first
// also reaches the program first.
void SendToProgram(const char* method, GVariant* parameters) {
  Extension& ext = Ext();
  if (!ext.connection || ext.closed) {
    // Consumes the floating parameters just as a real send would.
    g_variant_unref(g_variant_ref_sink(parameters));
    return;
  }
  g_dbus_connection_call(ext.connection, nullptr, qvweb::kBridgePath, qvweb::kBridgeInterface, method, parameters,
                         nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
}

void ThrowError(JSCContext* context, std::int32_t number, const std::string& message) {
  JSCValue* thrower = jsc_context_get_value(context, "__qvThrow");
  if (jsc_value_is_function(thrower)) {
    JSCValue* r = jsc_value_function_call(thrower, G_TYPE_INT, number, G_TYPE_STRING, message.c_str(), G_TYPE_NONE);
    if (r) g_object_unref(r);
  } else {
    // Reached when the helper is not defined in this context; the script then gets the message
    // without the number.
    jsc_context_throw(context, message.c_str());
  }
  g_object_unref(thrower);
}

// Takes ownership of the error and frees it, so callers must not use it afterwards.
void ThrowGError(JSCContext* context, GError* error) {
  std::int32_t number = 0;
  std::string text;
  qvweb::DecodeError(error, &number, &text);
  g_error_free(error);
  ThrowError(context, number, text);
}

JSCValue* NewProxy(JSCContext* context, std::uint64_t page, std::uint64_t id);

// Script value to wire value; page objects and functions are kept for the program.
WireValue ToWire(std::uint64_t page, JSCValue* value, int depth = 0) {
  // A default WireValue has the tag kEmpty, the wire's undefined. The tests run from simple to
  // general: whatever is no primitive, no array and no proxy ends as a page object held for the
  // program.
  if (!value || jsc_value_is_undefined(value)) return {};
  if (jsc_value_is_null(value)) return WireValue::Tagged(WireTag::kNull);
  if (jsc_value_is_boolean(value)) return WireValue::Bool(jsc_value_to_boolean(value));
  if (jsc_value_is_number(value)) {
    const double d = jsc_value_to_double(value);
    // Whole numbers in the int32 range go as kInt, the rest as kDouble: 5.0 becomes Int 5, while
    // 2147483648, 1.5, NaN and infinity stay doubles. Negative zero stays one too, as an integer
    // would lose its sign.
    if (std::trunc(d) == d && d >= -2147483648.0 && d <= 2147483647.0 && !(d == 0 && std::signbit(d)))
      return WireValue::Int(static_cast<std::int32_t>(d));
    return WireValue::Double(d);
  }
  if (jsc_value_is_string(value)) {
    char* s = jsc_value_to_string(value);
    WireValue w = WireValue::String(s ? s : "");
    g_free(s);
    return w;
  }
  // An array goes by value, as the one-dimensional array of values that
  // native code takes (a proxy of it could not be read by index).
  if (jsc_value_is_array(value) && depth < qvweb::kMaxWireDepth) {
    // The depth limit matches the decoder's: arrays at depths 0 to 31 are copied, and one at depth
    // 32 is passed as a page object instead. That also ends the recursion for an array that
    // contains itself.
    WireValue array = WireValue::Tagged(WireTag::kArray);
    JSCValue* length = jsc_value_object_get_property(value, "length");
    const std::int32_t count = jsc_value_to_int32(length);
    g_object_unref(length);
    for (std::int32_t i = 0; i < count; ++i) {
      JSCValue* item = jsc_value_object_get_property_at_index(value, static_cast<guint>(i));
      array.items.push_back(ToWire(page, item, depth + 1));
      g_object_unref(item);
    }
    return array;
  }
  // One of our proxies: the same script object as one the cache holds.
  for (const auto& [key, weak] : ProxyCache()) {
    JSCValue* proxy = jsc_weak_value_get_value(weak);
    // Comparing pointers relies on JavaScriptCore's GLib layer giving one JSCValue per script
    // value while a wrapper is alive. The caller holds the wrapper of the value, so an equal
    // script object shows up as an equal pointer.
    const bool same = proxy == value;
    if (proxy) g_object_unref(proxy);
    // A proxy made for another page is not sent as kNative here, because its id would be looked up
    // in the wrong table.
    if (same && key.first == page) return WireValue::Object(WireTag::kNative, key.second);
  }
  // The same object keeps its id, so the program can tell it again.
  auto& objects = Ext().pageObjects[page];
  for (auto& [id, held] : objects)
    if (held.value == value) {
      // The program has to send one ReleasePageObject for each time it received the id, so a
      // repeated hand-over must raise the count; otherwise the first release would drop an object
      // still in use.
      ++held.count;
      return WireValue::Object(WireTag::kPage, id);
    }
  const std::uint64_t id = Ext().nextPageObject++;
  // Takes a reference of its own, since the caller releases the value after the conversion.
  // ServePageCall or the next main document gives it back.
  objects[id] = {JSC_VALUE(g_object_ref(value)), 1};
  return WireValue::Object(WireTag::kPage, id);
}

// The opposite of ToWire. Each branch returns a new reference that the caller must release,
// including those for objects that already exist.
JSCValue* FromWire(JSCContext* context, std::uint64_t page, const WireValue& w) {
  switch (w.tag) {
    case WireTag::kNull: return jsc_value_new_null(context);
    case WireTag::kBool: return jsc_value_new_boolean(context, w.boolean);
    case WireTag::kInt: return jsc_value_new_number(context, w.integer);
    case WireTag::kDouble: return jsc_value_new_number(context, w.real);
    case WireTag::kString: return jsc_value_new_string(context, w.text.c_str());
    case WireTag::kNative: return NewProxy(context, page, w.id);
    case WireTag::kPage: {
      auto& objects = Ext().pageObjects[page];
      const auto it = objects.find(w.id);
      // An id that has been released, or that belongs to an earlier document, reads as undefined.
      return it != objects.end() ? JSC_VALUE(g_object_ref(it->second.value)) : jsc_value_new_undefined(context);
    }
    case WireTag::kArray: {
      JSCValue* array = jsc_value_new_array(context, G_TYPE_NONE);
      for (std::size_t i = 0; i < w.items.size(); ++i) {
        JSCValue* item = FromWire(context, page, w.items[i]);
        jsc_value_object_set_property_at_index(array, static_cast<guint>(i), item);
        g_object_unref(item);
      }
      return array;
    }
    // Covers kEmpty and also kMethod, which has no value of its own; Forward turns a method into a
    // function before it gets here.
    default: return jsc_value_new_undefined(context);
  }
}

// Starts at index "from" so that leading arguments, such as the member name of $get, can be left
// out. A null array gives an empty list.
std::vector<WireValue> ArgsToWire(std::uint64_t page, GPtrArray* args, guint from = 0) {
  std::vector<WireValue> out;
  for (guint i = from; args && i < args->len; ++i) out.push_back(ToWire(page, JSC_VALUE(g_ptr_array_index(args, i))));
  return out;
}

// A function calling the proxy's method `name`.
JSCValue* MethodFunction(JSCContext* context, const Proxy& proxy, const std::string& name);

// One request about a proxy's member: "Get", "Put" or "Call". `isMethod`
// learns whether a read member was a method.
JSCValue* Forward(JSCContext* context, const Proxy& proxy, const char* method, const std::string& name,
                  const std::vector<WireValue>& args, bool* unknown = nullptr, bool* isMethod = nullptr) {
  // Put has no output argument in the introspection, so it is sent without an expected reply type
  // and yields no value.
  const bool hasReply = std::strcmp(method, "Put") != 0;
  GError* error = nullptr;
  GVariant* reply =
      CallProgram(method, g_variant_new("(tts@a(yv))", proxy.page, proxy.id, name.c_str(), qvweb::EncodeValues(args)),
                  hasReply ? G_VARIANT_TYPE("((yv))") : nullptr, &error);
  if (!reply) {
    std::int32_t number = 0;
    std::string text;
    qvweb::DecodeError(error, &number, &text);
    // Callers that pass "unknown" want to tell a missing member from a failure; the rest get it
    // thrown like any other error. ThrowGError decodes the error a second time and frees it, so
    // the early return has to free it itself.
    if (unknown && number == kUnknownName) {
      g_error_free(error);
      *unknown = true;
      return nullptr;
    }
    ThrowGError(context, error);
    return nullptr;
  }
  JSCValue* result = nullptr;
  if (hasReply) {
    GVariant* value = g_variant_get_child_value(reply, 0);
    WireValue w;
    if (qvweb::DecodeValue(value, &w)) {
      if (w.tag == WireTag::kMethod) {
        w = {};
        w.tag = WireTag::kMethod;
      }
      // An answer that does not decode leaves the result null, and the last line then turns it
      // into undefined for Get and Call.
      result = w.tag == WireTag::kMethod ? nullptr : FromWire(context, proxy.page, w);
      if (w.tag == WireTag::kMethod && unknown) *unknown = false;
    }
    g_variant_unref(value);
    if (!result && w.tag == WireTag::kMethod) {
      // A method read as a value: a function that calls it.
      result = MethodFunction(context, proxy, name);
      // Tells GetProperty to remember the name, so the next read of this member needs no round
      // trip.
      if (isMethod) *isMethod = true;
    }
  }
  g_variant_unref(reply);
  // Null comes back for a finished Put, besides the failures above; callers that owe the script a
  // value replace it with undefined.
  return result ? result : (hasReply ? jsc_value_new_undefined(context) : nullptr);
}

JSCValue* MethodFunction(JSCContext* context, const Proxy& proxy, const std::string& name) {
  // The function has its own copy of the page, id and name, as the arguments may be gone when the
  // script calls it; the destroy callback frees the copy. With it, obj.Save(1) becomes a read of
  // Save that yields this function, then a Call of "Save" with the list [1].
  auto* bound = new std::pair<Proxy, std::string>(proxy, name);
  return jsc_value_new_function_variadic(
      context, name.c_str(), G_CALLBACK((+[](GPtrArray* a, gpointer data) -> JSCValue* {
        auto* b = static_cast<std::pair<Proxy, std::string>*>(data);
        JSCContext* c = jsc_context_get_current();
        JSCValue* r = Forward(c, b->first, "Call", b->second, ArgsToWire(b->first.page, a));
        return r ? r : jsc_value_new_undefined(c);
      })),
      bound, [](gpointer data) { delete static_cast<std::pair<Proxy, std::string>*>(data); }, JSC_TYPE_VALUE);
}

// Functions every proxy answers besides its members.
JSCValue* ProxyFunction(JSCContext* context, const Proxy& proxy, const char* name) {
  enum Kind { kGet, kPut, kAttach, kDetach };
  Kind kind;
  // A name outside these four returns null, which GetProperty takes as the sign to go on to the
  // program's members.
  if (!std::strcmp(name, "$get")) kind = kGet;
  else if (!std::strcmp(name, "$put"))
    kind = kPut;
  else if (!std::strcmp(name, "attachEvent"))
    kind = kAttach;
  else if (!std::strcmp(name, "detachEvent"))
    kind = kDetach;
  else
    return nullptr;
  auto* bound = new std::pair<Proxy, Kind>(proxy, kind);
  return jsc_value_new_function_variadic(
      context, name, G_CALLBACK((+[](GPtrArray* a, gpointer data) -> JSCValue* {
        auto* b = static_cast<std::pair<Proxy, Kind>*>(data);
        JSCContext* c = jsc_context_get_current();
        const std::uint64_t page = b->first.page;
        // All four functions need a first argument, the member or event name, so this is tested
        // once before the kinds part ways.
        if (!a || a->len < 1) {
          ThrowError(c, static_cast<std::int32_t>(0x8002000Eu), "Wrong number of arguments");
          return jsc_value_new_undefined(c);
        }
        char* first = jsc_value_to_string(JSC_VALUE(g_ptr_array_index(a, 0)));
        const std::string member = first ? first : "";
        g_free(first);
        JSCValue* r = nullptr;
        if (b->second == kGet || b->second == kPut) {
          // Reaches members that take arguments, which plain property syntax cannot express:
          // $get('Item', 3) sends Get of "Item" with [3], and $put('Item', 3, 'x') sends Put with
          // [3, 'x'], the new value last.
          r = Forward(c, b->first, b->second == kGet ? "Get" : "Put", member, ArgsToWire(page, a, 1));
        } else {
          if (a->len < 2 || !jsc_value_is_function(JSC_VALUE(g_ptr_array_index(a, 1)))) {
            ThrowError(c, static_cast<std::int32_t>(0x80070057u), "A function is needed");
            return jsc_value_new_undefined(c);
          }
          // Converting the function holds it for the program and gives its id. While the program
          // still holds it, detaching the same function yields the id that attaching did, which
          // lets the program match the two. Each conversion counts as one more hand-over.
          const WireValue fn = ToWire(page, JSC_VALUE(g_ptr_array_index(a, 1)));
          GError* error = nullptr;
          GVariant* reply = CallProgram(b->second == kAttach ? "Attach" : "Detach",
                                        g_variant_new("(ttst)", page, b->first.id, member.c_str(), fn.id),
                                        G_VARIANT_TYPE("(b)"), &error);
          if (!reply) ThrowGError(c, error);
          else {
            gboolean ok = FALSE;
            g_variant_get(reply, "(b)", &ok);
            g_variant_unref(reply);
            r = jsc_value_new_boolean(c, ok);
          }
        }
        return r ? r : jsc_value_new_undefined(c);
      })),
      bound, [](gpointer data) { delete static_cast<std::pair<Proxy, Kind>*>(data); }, JSC_TYPE_VALUE);
}

// Looks in order of cost: the four built-in functions, then names known to be methods, then the
// program. The built-ins therefore hide members of the same name in the program's object.
JSCValue* GetProperty(JSCClass*, JSCContext* context, gpointer instance, const char* name) {
  auto& proxy = *static_cast<ProxyInstance*>(instance);
  if (JSCValue* f = ProxyFunction(context, proxy, name)) return f;
  if (proxy.methods.contains(name)) return MethodFunction(context, proxy, name);
  bool unknown = false, isMethod = false;
  JSCValue* v = Forward(context, proxy, "Get", name, {}, &unknown, &isMethod);
  if (isMethod) proxy.methods.insert(name);
  // Null tells JavaScriptCore that the class does not answer this name, so the lookup goes on
  // along the prototype chain; that is how a proxy still has toString when the program's object
  // has none.
  return unknown ? nullptr : v;
}

gboolean SetProperty(JSCClass*, JSCContext* context, gpointer instance, const char* name, JSCValue* value) {
  const Proxy& proxy = *static_cast<Proxy*>(instance);
  Forward(context, proxy, "Put", name, {ToWire(proxy.page, value)});
  // Reports the write as handled even after a failure: Forward has thrown by then, and the value
  // must not be stored on the script object as well.
  return TRUE;
}

// Only reading and writing are handled. There is no enumeration callback, so a for...in loop over
// a proxy does not list the program's members.
JSCClassVTable kProxyVTable = {GetProperty, SetProperty, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

JSCClass* ProxyClassOf(JSCContext* context) {
  // A class belongs to one context, so it is registered on first use there and found again through
  // the object data.
  if (JSCClass* known = static_cast<JSCClass*>(g_object_get_data(G_OBJECT(context), kProxyClass))) return known;
  JSCClass* cls = jsc_context_register_class(context, kProxyClass, nullptr, &kProxyVTable, [](gpointer instance) {
    auto* proxy = static_cast<ProxyInstance*>(instance);
    ProxyCache().erase({proxy->page, proxy->id});
    // Gives back the reference that came with the answer from which this script object was made.
    // It is a notice without a wait, because a finalizer runs during garbage collection and must
    // not start a nested loop there.
    SendToProgram("Release", g_variant_new("(tt)", proxy->page, proxy->id));
    delete proxy;
  });
  g_object_set_data(G_OBJECT(context), kProxyClass, cls);
  return cls;
}

JSCValue* NewProxy(JSCContext* context, std::uint64_t page, std::uint64_t id) {
  auto& cache = ProxyCache();
  if (const auto it = cache.find({page, id}); it != cache.end()) {
    if (JSCValue* alive = jsc_weak_value_get_value(it->second)) {
      // The program counted a reference for this answer; the script keeps one proxy.
      SendToProgram("Release", g_variant_new("(tt)", page, id));
      // The weak value returned a new reference, which passes straight to the caller. Scripts can
      // thus compare with ===: two reads that give the same program object give the same proxy.
      return alive;
    }
    g_object_unref(it->second);
    cache.erase(it);
  }
  // The script object owns the instance from here on; the class's finalizer deletes it.
  JSCValue* value = jsc_value_new_object(context, new ProxyInstance{{page, id}, {}}, ProxyClassOf(context));
  cache[{page, id}] = jsc_weak_value_new(value);
  return value;
}

// --- the program's calls into the page

void ReturnError(GDBusMethodInvocation* invocation, std::int32_t code, const std::string& text) {
  // Answering uses up the invocation, so each path through ServePageCall has to answer exactly
  // once and must not touch it afterwards.
  g_dbus_method_invocation_return_dbus_error(invocation, qvweb::kErrorName, qvweb::EncodeError(code, text).c_str());
}

void ServePageCall(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* parameters,
                   GDBusMethodInvocation* invocation, gpointer) {
  Extension& ext = Ext();
  guint64 pageId = 0;
  // All three methods have the page id as their first argument, and GDBus has already checked the
  // types.
  g_variant_get_child(parameters, 0, "t", &pageId);
  WebKitWebPage* page = webkit_web_extension_get_page(ext.extension, pageId);
  // The address is checked at every call and not only at setup, because the page may have moved on
  // to a document outside the folder since then.
  if (!page || !AllowedUri(webkit_web_page_get_uri(page))) {
    ReturnError(invocation, static_cast<std::int32_t>(0x80004005u), "No such page");
    return;
  }
  if (!std::strcmp(method, "ReleasePageObject")) {
    guint64 id = 0;
    g_variant_get_child(parameters, 1, "t", &id);
    auto& objects = ext.pageObjects[pageId];
    // Counts one hand-over down and lets go of the script object at zero. An id that is not in the
    // table is ignored and still answered as success, so a release that arrives after a new
    // document does no harm.
    if (auto it = objects.find(id); it != objects.end() && --it->second.count <= 0) {
      g_object_unref(it->second.value);
      objects.erase(it);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitFrame* frame = webkit_web_page_get_main_frame(page);
  G_GNUC_END_IGNORE_DEPRECATIONS
  JSCContext* context = webkit_frame_get_js_context(frame);
  GVariant* argsVariant = g_variant_get_child_value(parameters, 2);
  std::vector<WireValue> args;
  const bool ok = qvweb::DecodeValues(argsVariant, &args);
  g_variant_unref(argsVariant);
  JSCValue* function = nullptr;
  if (!ok) {
    ReturnError(invocation, static_cast<std::int32_t>(0x80070057u), "Malformed arguments");
    g_object_unref(context);
    return;
  }
  if (!std::strcmp(method, "CallGlobal")) {
    const char* name = nullptr;
    g_variant_get_child(parameters, 1, "&s", &name);
    // A missing global comes back as undefined, which the function test below refuses with
    // kUnknownName.
    function = jsc_context_get_value(context, name);
  } else {
    guint64 id = 0;
    g_variant_get_child(parameters, 1, "t", &id);
    auto& objects = ext.pageObjects[pageId];
    // Takes a reference for the length of the call: the function may call the program, which may
    // release this very object before the function returns.
    if (auto it = objects.find(id); it != objects.end()) function = JSC_VALUE(g_object_ref(it->second.value));
  }
  if (!function || !jsc_value_is_function(function)) {
    if (function) g_object_unref(function);
    g_object_unref(context);
    ReturnError(invocation, kUnknownName, "Unknown name");
    return;
  }
  // The array owns its arguments through the free function, so the single unref after the call
  // releases all of them.
  GPtrArray* jsArgs = g_ptr_array_new_with_free_func(g_object_unref);
  for (const WireValue& a : args) g_ptr_array_add(jsArgs, FromWire(context, pageId, a));
  // An exception left from earlier script would otherwise be taken for one thrown by this call.
  jsc_context_clear_exception(context);
  JSCValue* result = jsc_value_function_callv(function, jsArgs->len, reinterpret_cast<JSCValue**>(jsArgs->pdata));
  g_ptr_array_unref(jsArgs);
  g_object_unref(function);
  if (JSCException* exception = jsc_context_get_exception(context)) {
    const char* message = jsc_exception_get_message(exception);
    ReturnError(invocation, static_cast<std::int32_t>(0x80020009u), message ? message : "Script error");
    jsc_context_clear_exception(context);
  } else {
    // A returned object or function is held for the program by this conversion, so the program has
    // to release it like one it got as an argument.
    WireValue r = ToWire(pageId, result);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@(yv))", qvweb::EncodeValue(r)));
  }
  if (result) g_object_unref(result);
  g_object_unref(context);
}

// The page interface declares methods only, so there are no handlers for properties.
const GDBusInterfaceVTable kPageVTable = {ServePageCall, nullptr, nullptr, {}};

// --- setting up each page's globals

// Calls the program for one value of the page: the value, or undefined
// with the failure thrown as a script exception.
JSCValue* CallForValue(JSCContext* context, std::uint64_t page, const char* method, GVariant* parameters) {
  // Shared by the requests that concern a page and not one proxy: External, DialogArguments,
  // Create and Embed. It always returns a value, as native callbacks must give the script
  // something even when an exception is pending.
  GError* error = nullptr;
  GVariant* reply = CallProgram(method, parameters, G_VARIANT_TYPE("((yv))"), &error);
  if (!reply) {
    ThrowGError(context, error);
    return jsc_value_new_undefined(context);
  }
  GVariant* value = g_variant_get_child_value(reply, 0);
  WireValue w;
  // Decoding may fail on a malformed answer; the script then sees undefined and no exception.
  JSCValue* result = qvweb::DecodeValue(value, &w) ? FromWire(context, page, w) : jsc_value_new_undefined(context);
  g_variant_unref(value);
  g_variant_unref(reply);
  return result;
}

JSCValue* ExternalProxy(JSCContext* context, std::uint64_t page) {
  return CallForValue(context, page, "External", g_variant_new("(t)", page));
}

// A dialog page's window.dialogArguments, asked for when first read, and
// its window.returnValue, told to the program at every assignment (and
// waited for, so that it is there before a window.close() that follows
// reaches the program by WebKit's own way).
constexpr char kDialogScript[] = R"JS((function(args, report) {
  var asked = false, value, result;
  Object.defineProperty(window, 'dialogArguments', {configurable: true,
    get: function() { if (!asked) { value = args(); asked = true; } return value; }});
  Object.defineProperty(window, 'returnValue', {configurable: true,
    get: function() { return result; }, set: function(v) { result = v; report(v); }});
}))JS";

void InstallDialogGlobals(JSCContext* context, std::uint64_t pageId) {
  // Each native callback gets its own heap copy of the page id, freed by its destroy callback;
  // sharing one between two functions would free it twice.
  auto* argsPage = new std::uint64_t(pageId);
  JSCValue* args = jsc_value_new_function(
      context, "args", G_CALLBACK((+[](gpointer data) -> JSCValue* {
        const std::uint64_t page = *static_cast<std::uint64_t*>(data);
        return CallForValue(jsc_context_get_current(), page, "DialogArguments", g_variant_new("(t)", page));
      })),
      argsPage, [](gpointer data) { delete static_cast<std::uint64_t*>(data); }, JSC_TYPE_VALUE, 0);
  auto* reportPage = new std::uint64_t(pageId);
  JSCValue* report = jsc_value_new_function(
      context, "report", G_CALLBACK((+[](JSCValue* value, gpointer data) {
        const std::uint64_t page = *static_cast<std::uint64_t*>(data);
        GError* error = nullptr;
        GVariant* reply = CallProgram(
            "ReturnValue", g_variant_new("(t@(yv))", page, qvweb::EncodeValue(ToWire(page, value))), nullptr, &error);
        if (reply) g_variant_unref(reply);
        if (error) ThrowGError(jsc_context_get_current(), error);
      })),
      reportPage, [](gpointer data) { delete static_cast<std::uint64_t*>(data); }, G_TYPE_NONE, 1, JSC_TYPE_VALUE);
  // Evaluating the script only yields its outer function; nothing is installed until that is
  // called with the two native callbacks. The window's accessors then keep both alive, so the
  // references here can go.
  JSCValue* installer = jsc_context_evaluate(context, kDialogScript, -1);
  if (jsc_value_is_function(installer)) {
    JSCValue* r = jsc_value_function_call(installer, JSC_TYPE_VALUE, args, JSC_TYPE_VALUE, report, G_TYPE_NONE);
    if (r) g_object_unref(r);
  }
  g_object_unref(installer);
  g_object_unref(report);
  g_object_unref(args);
}

// <object id=... classid="clsid:..."> elements: each becomes a placeholder
// of its size, the control is made in the program, and its proxy becomes the
// global name of the id before the page's next script runs (the observer's
// callback runs first). The placeholder's rectangle goes to the program
// whenever it may have changed. A main document tells the program when it
// has painted itself after loading: three frames after the load event, as
// the first ones may not hold what it loaded yet. A placeholder stands in
// the page's Tab order, as a control does: reached by the keyboard, it hands
// the keys to the control and lets go of the page's focus, so that the page
// regaining the keys (Escape) does not send them back.
// window.__qvAfterShown(then) calls `then` once the window has shown what
// the document looks like now: after two frames of the page the change is
// rendered (WebKit renders a frame only once the view has taken the last),
// and the program answers once its window has painted the view again.
constexpr char kEmbeddingScript[] = R"JS((function(embed, place, painted, focus, shown) {
  var placed = [];
  if (painted) window.addEventListener('load', function() {
    var frames = 3;
    requestAnimationFrame(function next() { if (--frames > 0) requestAnimationFrame(next); else setTimeout(painted, 0); });
  });
  var awaitingShown = {}, lastShown = 0;
  Object.defineProperty(window, '__qvAfterShown', {value: function(then) {
    var token = ++lastShown;
    awaitingShown[token] = then;
    requestAnimationFrame(function() { requestAnimationFrame(function() {
      if (shown) shown(token); else window.__qvShown(token);
    }); });
  }});
  Object.defineProperty(window, '__qvShown', {value: function(token) {
    var then = awaitingShown[token];
    delete awaitingShown[token];
    if (then) then();
  }});
  function report() {
    for (var i = 0; i < placed.length; ++i) {
      var p = placed[i], r = p.holder.getBoundingClientRect();
      var shown = p.holder.isConnected && r.width > 0 && r.height > 0 &&
          getComputedStyle(p.holder).visibility != 'hidden';
      place(p.proxy, Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height), shown);
    }
  }
  var sizes = typeof ResizeObserver == 'function' ? new ResizeObserver(report) : null;
  function length(v) { return /^\d+$/.test(v) ? v + 'px' : v; }
  function take(element) {
    var m = /^clsid:\{?([0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})\}?$/.exec(
        element.getAttribute('classid') || '');
    if (!m || !element.parentNode) return;
    var holder = document.createElement('div');
    holder.id = element.id;
    holder.className = element.className;
    holder.style.cssText = element.style.cssText;
    if (element.getAttribute('width')) holder.style.width = length(element.getAttribute('width'));
    if (element.getAttribute('height')) holder.style.height = length(element.getAttribute('height'));
    if (!holder.style.display) holder.style.display = 'inline-block';
    holder.tabIndex = 0;
    holder.style.outline = 'none';
    element.parentNode.replaceChild(holder, element);
    var proxy = embed(m[1], element.id || '');
    holder.addEventListener('focus', function() { focus(proxy); holder.blur(); });
    if (element.id) Object.defineProperty(window, element.id, {value: proxy, configurable: true, writable: true});
    placed.push({holder: holder, proxy: proxy});
    if (sizes) sizes.observe(holder);
    report();
  }
  function scan(node) {
    if (node.nodeType != 1) return;
    if (node.tagName == 'OBJECT') take(node);
    else if (node.getElementsByTagName) {
      var found = node.getElementsByTagName('object');
      for (var i = found.length - 1; i >= 0; --i) take(found[i]);
    }
  }
  new MutationObserver(function(records) {
    for (var i = 0; i < records.length; ++i)
      for (var j = 0; j < records[i].addedNodes.length; ++j) scan(records[i].addedNodes[j]);
    report();
  }).observe(document, {childList: true, subtree: true, attributes: true, attributeFilter: ['style', 'class']});
  window.addEventListener('resize', report);
  window.addEventListener('scroll', report, true);
  window.addEventListener('load', report);
  // The keys come back from the control of placeholder `id`: the focus goes
  // to what the page's Tab order has after it (before it when `back`); the
  // next control is the program's to reach.
  Object.defineProperty(window, '__qvFocusBeside', {value: function(id, back) {
    var holder = document.getElementById(id);
    if (!holder) return;
    var all = Array.prototype.filter.call(
        document.querySelectorAll('a[href], button, input, select, textarea, [tabindex]'),
        function(e) { return e.tabIndex >= 0 && !e.disabled && e.getClientRects().length > 0; });
    var next = all[all.indexOf(holder) + (back ? -1 : 1)];
    var isHolder = false;
    for (var i = 0; i < placed.length; ++i) if (placed[i].holder === next) isHolder = true;
    if (next && !isHolder) next.focus();
  }});
  // The control of placeholder `id` got the keyboard focus, or the window
  // came to the front with the focus in it: the focus is the page's, as
  // with any element of it, and the page hears so.
  Object.defineProperty(window, '__qvControlFocus', {value: function(id) {
    if (document.getElementById(id)) window.dispatchEvent(new FocusEvent('focus'));
  }});
}))JS";

// Wraps five native callbacks and hands them to the embedding script, which does the work in the
// page. Placing, focusing and the painting notices are sent without waiting; only embed waits,
// because the script needs the proxy before it can go on.
void InstallEmbedding(JSCContext* context, JSCValue* window, std::uint64_t pageId, bool mainFrame) {
  auto* embedPage = new std::uint64_t(pageId);
  JSCValue* embed = jsc_value_new_function_variadic(
      context, "embed", G_CALLBACK((+[](GPtrArray* a, gpointer data) -> JSCValue* {
        JSCContext* c = jsc_context_get_current();
        const std::uint64_t page = *static_cast<std::uint64_t*>(data);
        if (!a || a->len < 2) return jsc_value_new_undefined(c);
        char* classId = jsc_value_to_string(JSC_VALUE(g_ptr_array_index(a, 0)));
        char* elementId = jsc_value_to_string(JSC_VALUE(g_ptr_array_index(a, 1)));
        // The variant copies both strings, so they can be freed after the call.
        JSCValue* r = CallForValue(c, page, "Embed", g_variant_new("(tss)", page, classId, elementId));
        g_free(classId);
        g_free(elementId);
        return r;
      })),
      embedPage, [](gpointer data) { delete static_cast<std::uint64_t*>(data); }, JSC_TYPE_VALUE);
  auto* placePage = new std::uint64_t(pageId);
  JSCValue* place = jsc_value_new_function_variadic(
      context, "place", G_CALLBACK((+[](GPtrArray* a, gpointer data) -> JSCValue* {
        JSCContext* c = jsc_context_get_current();
        const std::uint64_t page = *static_cast<std::uint64_t*>(data);
        if (!a || a->len < 6) return jsc_value_new_undefined(c);
        // Turns the proxy back into the id the program knows. If embedding failed, the script's
        // proxy is undefined, its tag is kEmpty, and no placement is sent.
        const WireValue object = ToWire(page, JSC_VALUE(g_ptr_array_index(a, 0)));
        auto number = [&](guint i) {
          return static_cast<gint32>(jsc_value_to_int32(JSC_VALUE(g_ptr_array_index(a, i))));
        };
        if (object.tag == WireTag::kNative)
          SendToProgram("Place", g_variant_new("(ttiiiib)", page, object.id, number(1), number(2), number(3), number(4),
                                               jsc_value_to_boolean(JSC_VALUE(g_ptr_array_index(a, 5)))));
        return jsc_value_new_undefined(c);
      })),
      placePage, [](gpointer data) { delete static_cast<std::uint64_t*>(data); }, JSC_TYPE_VALUE);
  // Only a main document tells that it has painted.
  JSCValue* painted = mainFrame
                          ? jsc_value_new_function(
                                context, "painted", G_CALLBACK((+[](gpointer data) {
                                  // In a frame, painted and shown are null instead of functions,
                                  // and the script tests for that before using them: a frame skips
                                  // the load notice and resolves __qvAfterShown by itself after
                                  // two animation frames.
                                  SendToProgram("Painted", g_variant_new("(t)", *static_cast<std::uint64_t*>(data)));
                                })),
                                new std::uint64_t(pageId),
                                [](gpointer data) { delete static_cast<std::uint64_t*>(data); }, G_TYPE_NONE, 0)
                          : jsc_value_new_null(context);
  // Only a main document's view is the program's to paint; a frame's
  // document is shown with it.
  JSCValue* shown = mainFrame ? jsc_value_new_function_variadic(
                                    context, "shown", G_CALLBACK((+[](GPtrArray* a, gpointer data) -> JSCValue* {
                                      JSCContext* c = jsc_context_get_current();
                                      // The token is a counter kept by the script, a small whole
                                      // number that a double holds exactly; the program gives it
                                      // back through __qvShown to pick the waiting callback.
                                      if (a && a->len >= 1)
                                        SendToProgram("Shown", g_variant_new("(tt)", *static_cast<std::uint64_t*>(data),
                                                                             static_cast<guint64>(jsc_value_to_double(
                                                                                 JSC_VALUE(g_ptr_array_index(a, 0))))));
                                      return jsc_value_new_undefined(c);
                                    })),
                                    new std::uint64_t(pageId),
                                    [](gpointer data) { delete static_cast<std::uint64_t*>(data); }, JSC_TYPE_VALUE)
                              : jsc_value_new_null(context);
  auto* focusPage = new std::uint64_t(pageId);
  JSCValue* focus = jsc_value_new_function_variadic(
      context, "focus", G_CALLBACK((+[](GPtrArray* a, gpointer data) -> JSCValue* {
        JSCContext* c = jsc_context_get_current();
        const std::uint64_t page = *static_cast<std::uint64_t*>(data);
        if (!a || a->len < 1) return jsc_value_new_undefined(c);
        const WireValue object = ToWire(page, JSC_VALUE(g_ptr_array_index(a, 0)));
        // As with placement, a value that is not one of the program's objects is passed over in
        // silence.
        if (object.tag == WireTag::kNative) SendToProgram("Focus", g_variant_new("(tt)", page, object.id));
        return jsc_value_new_undefined(c);
      })),
      focusPage, [](gpointer data) { delete static_cast<std::uint64_t*>(data); }, JSC_TYPE_VALUE);
  JSCValue* installer = jsc_context_evaluate(context, kEmbeddingScript, -1);
  if (jsc_value_is_function(installer)) {
    // The order must be that of the script's parameters: embed, place, painted, focus, shown.
    // Swapped arguments would raise no error here, as all are plain script values.
    JSCValue* r = jsc_value_function_call(installer, JSC_TYPE_VALUE, embed, JSC_TYPE_VALUE, place, JSC_TYPE_VALUE,
                                          painted, JSC_TYPE_VALUE, focus, JSC_TYPE_VALUE, shown, G_TYPE_NONE);
    if (r) g_object_unref(r);
  }
  g_object_unref(installer);
  g_object_unref(embed);
  g_object_unref(place);
  g_object_unref(painted);
  g_object_unref(focus);
  g_object_unref(shown);
  (void)window;
}

void WindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  // Decided per frame by the frame's own address, so a frame from elsewhere inside an allowed page
  // gets none of the globals.
  if (!AllowedUri(webkit_frame_get_uri(frame))) return;
  const std::uint64_t pageId = webkit_web_page_get_id(page);
  // A new document: the page objects of the last one go.
  if (webkit_frame_is_main_frame(frame)) {
    // Runs for the main frame alone, because objects of subframes are kept under the same page id
    // and a reloading frame must not drop those of the rest. The references go first, since
    // erasing the map entry does not release them.
    for (auto& [id, held] : Ext().pageObjects[pageId]) g_object_unref(held.value);
    Ext().pageObjects.erase(pageId);
    // Before anything the new document asks: the program drops what the last one held.
    SendToProgram("Page", g_variant_new("(t)", pageId));
  }
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  // The throw helper comes before the other globals, as each of them may have to report a failure
  // through it.
  JSCValue* done = jsc_context_evaluate(context, kScriptHelpers, -1);
  g_object_unref(done);
  JSCValue* window = jsc_context_get_global_object(context);
  // window.external, made when first read.
  auto* pageBox = new std::uint64_t(pageId);
  jsc_value_object_define_property_accessor(
      window, "external", JSC_VALUE_PROPERTY_CONFIGURABLE, JSC_TYPE_VALUE, G_CALLBACK((+[](gpointer data) -> JSCValue* {
        JSCContext* c = jsc_context_get_current();
        JSCValue* global = jsc_context_get_global_object(c);
        JSCValue* cached = jsc_value_object_get_property(global, "__qvExternal");
        g_object_unref(global);
        // A failed first read stores undefined, which counts as not yet made, so the next read
        // asks the program again.
        if (!jsc_value_is_undefined(cached)) return cached;
        g_object_unref(cached);
        JSCValue* proxy = ExternalProxy(c, *static_cast<std::uint64_t*>(data));
        JSCValue* g = jsc_context_get_global_object(c);
        // Defined as configurable, which lets a later read replace the undefined left by a
        // failure. Keeping the proxy on the window makes repeated reads of window.external free of
        // round trips.
        jsc_value_object_define_property_data(g, "__qvExternal", JSC_VALUE_PROPERTY_CONFIGURABLE, proxy);
        g_object_unref(g);
        return proxy;
      })),
      nullptr, pageBox, [](gpointer data) { delete static_cast<std::uint64_t*>(data); });
  // new ActiveXObject(progid): a script function around the native one, so
  // that `new` gives the created object and failures throw as usual.
  auto* activeXPage = new std::uint64_t(pageId);
  JSCValue* create = jsc_value_new_function_variadic(
      context, "create", G_CALLBACK((+[](GPtrArray* a, gpointer data) -> JSCValue* {
        JSCContext* c = jsc_context_get_current();
        const std::uint64_t page = *static_cast<std::uint64_t*>(data);
        // Without an argument an empty progid goes to the program, which decides what to answer.
        // The duplicate keeps the g_free below right for both cases.
        char* progId = a && a->len ? jsc_value_to_string(JSC_VALUE(g_ptr_array_index(a, 0))) : g_strdup("");
        JSCValue* r = CallForValue(c, page, "Create", g_variant_new("(ts)", page, progId));
        g_free(progId);
        return r;
      })),
      activeXPage, [](gpointer data) { delete static_cast<std::uint64_t*>(data); }, JSC_TYPE_VALUE);
  // A constructor that returns an object makes that object the result of "new", so new
  // ActiveXObject(id) gives the proxy itself and works without "new" as well.
  JSCValue* maker = jsc_context_evaluate(
      context, "(function(create){ window.ActiveXObject = function ActiveXObject(id) { return create(id); }; })", -1);
  if (jsc_value_is_function(maker)) {
    JSCValue* r = jsc_value_function_call(maker, JSC_TYPE_VALUE, create, G_TYPE_NONE);
    if (r) g_object_unref(r);
  }
  g_object_unref(maker);
  g_object_unref(create);
  InstallEmbedding(context, window, pageId, webkit_frame_is_main_frame(frame));
  // The dialog globals are for main documents only; a frame inside a dialog page does not get its
  // own.
  if (webkit_frame_is_main_frame(frame)) InstallDialogGlobals(context, pageId);
  g_object_unref(window);
  g_object_unref(context);
}

}  // namespace

// Runs once when WebKit loads the extension. The order matters: store the folder, connect,
// register both page paths, introduce itself with Hello, and only then listen for new documents,
// whose scripts may call the program at once.
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* data) {
  Extension& ext = Ext();
  ext.extension = extension;
  const char* address = nullptr;
  const char* token = nullptr;
  const char* folder = nullptr;
  // Without the three expected strings it stops before connecting the signal, so pages load as
  // ordinary pages without any of the globals.
  if (!g_variant_is_of_type(const_cast<GVariant*>(data), G_VARIANT_TYPE("(sss)"))) return;
  g_variant_get(const_cast<GVariant*>(data), "(&s&s&s)", &address, &token, &folder);
  // Copied, since the &s format only lends pointers into the data. FileUriInFolder needs the
  // folder in its resolved form, so it has to arrive that way.
  ext.browserFolder = folder;
  ext.waitContext = g_main_context_new();
  // The connection and the first registration are bound to the context that is thread-default when
  // they are made. From here to the pop that is waitContext, which brings the wait path's calls
  // into CallProgram's loop.
  g_main_context_push_thread_default(ext.waitContext);
  GError* error = nullptr;
  ext.connection = g_dbus_connection_new_for_address_sync(address, G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT,
                                                          nullptr, nullptr, &error);
  if (!ext.connection) {
    g_main_context_pop_thread_default(ext.waitContext);
    g_warning("Quorvel page bridge: %s", error ? error->message : "cannot connect");
    g_clear_error(&error);
    return;
  }
  g_signal_connect(ext.connection, "closed",
                   G_CALLBACK((+[](GDBusConnection*, gboolean, GError*, gpointer) { Ext().closed = true; })), nullptr);
  // One description serves both paths. The program has to choose the path that fits: a call to the
  // idle path during a wait stays queued until the script has its answer, which would block both
  // sides if that answer depended on it.
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(qvweb::kPageIntrospection, nullptr);
  // Served only while the page waits in a call into the program.
  g_dbus_connection_register_object(ext.connection, qvweb::kPageWaitPath, info->interfaces[0], &kPageVTable, nullptr,
                                    nullptr, nullptr);
  // Must come before the idle path is registered, or that path would also be served only during
  // waits and calls to an idle page would hang.
  g_main_context_pop_thread_default(ext.waitContext);
  // Served by the web process's own loop while the page is idle.
  g_dbus_connection_register_object(ext.connection, qvweb::kPageIdlePath, info->interfaces[0], &kPageVTable, nullptr,
                                    nullptr, nullptr);
  g_dbus_node_info_unref(info);
  // Sends the token as the first message on the connection and waits until the program has
  // answered it, before any page can send a request.
  GVariant* hello = CallProgram("Hello", g_variant_new("(s)", token), nullptr, &error);
  if (hello) g_variant_unref(hello);
  g_clear_error(&error);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(WindowObjectCleared),
                   nullptr);
}
