// The browser host with a real web view under the harness: a page reaches
// an object of the program as window.external, creates objects, connects
// to their events and embeds a control; the program calls the page.
#include "compat/webhost/web_host.h"

#include <gtest/gtest.h>

#include <functional>

#include "compat/classes/component_library.h"
#include "compat/object/errorinfo.h"
#include "compat/object/safearray.h"
#include "compat/testing/component_library.h"
#include "compat/testing/gui/gui_harness.h"
#include "compat/webhost/testing/page_script.h"

namespace {

using namespace qvcom;
using namespace qvtest::gui;
using Args = std::span<Variant>;

constexpr HRESULT kFailure = MakeResult(0x80041234u);

class TestExternal final : public DispatchObject<TestExternal, IDispatch> {
 public:
  static const DispatchTable<TestExternal>& DispatchMembers() {
    static const auto table = [] {
      DispatchTable<TestExternal> t;
      t.Get(u"Name", 1, [](TestExternal& s, Args, Variant* r) { return *r = Variant(s.name_), S_OK; });
      t.Put(u"Name", 1, [](TestExternal& s, Args a, Variant*) { return ArgString(a, a.size() - 1, &s.name_); });
      t.Method(u"Twice", 2, [](TestExternal&, Args a, Variant* r) {
        std::int32_t v = 0;
        HRESULT hr = ArgInt(a, 0, &v);
        *r = Variant(v * 2);
        return hr;
      });
      t.Get(u"Ratio", 3, [](TestExternal&, Args, Variant* r) { return *r = Variant(0.25), S_OK; });
      t.Get(u"Flag", 4, [](TestExternal&, Args, Variant* r) { return *r = Variant(true), S_OK; });
      t.Get(u"Nothing", 5, [](TestExternal&, Args, Variant* r) { return *r = Variant::Null(), S_OK; });
      t.Get(u"Child", 6, [](TestExternal& s, Args, Variant* r) {
        *r = Variant(static_cast<IDispatch*>(s.Child()));
        return S_OK;
      });
      t.Get(u"Item", 7, [](TestExternal& s, Args a, Variant* r) {
        std::int32_t i = 0;
        if (HRESULT hr = ArgInt(a, 0, &i); Failed(hr)) return hr;
        if (i < 0 || i > 3) return DISP_E_BADINDEX;
        *r = Variant(s.items_[i]);
        return S_OK;
      });
      t.Put(u"Item", 7, [](TestExternal& s, Args a, Variant*) {
        std::int32_t i = 0;
        if (HRESULT hr = ArgInt(a, 0, &i); Failed(hr)) return hr;
        if (i < 0 || i > 3) return DISP_E_BADINDEX;
        return ArgString(a, 1, &s.items_[i]);
      });
      t.Get(u"Items", 8, [](TestExternal&, Args, Variant* r) {
        auto array = SafeArray::Vector(VT_VARIANT, 3);
        array->Elements() = {Variant(1), Variant(u"b"), Variant(3.5)};
        *r = Variant::Array(std::move(array));
        return S_OK;
      });
      t.Method(u"Call", 9, [](TestExternal&, Args a, Variant* r) {
        if (a.size() < 1 || !a[0].DispatchValue()) return E_INVALIDARG;
        Variant fn = a[0];
        return fn.DispatchValue()->Invoke(DISPID_VALUE, DISPATCH_METHOD, a.subspan(1), r, nullptr);
      });
      // A page's array as native code receives it: "[a 2 [c d] []]".
      t.Method(u"ArrayText", 11, [](TestExternal&, Args a, Variant* r) {
        const std::function<std::u16string(const Variant&)> text = [&](const Variant& v) -> std::u16string {
          if (v.Type() != (VT_ARRAY | VT_VARIANT) || v.ArrayValue()->Dims() != 1) return v.ToBstr().Str();
          std::u16string out = u"[";
          for (const Variant& e : v.ArrayValue()->Elements()) out += (out.size() > 1 ? u" " : u"") + text(e);
          return out + u"]";
        };
        *r = Variant(a.empty() ? std::u16string() : text(a[0]));
        return S_OK;
      });
      t.Method(u"Fail", 10, [](TestExternal&, Args, Variant*) {
        ErrorInfo info;
        info.source = Bstr(u"Test");
        info.description = Bstr(u"It failed on purpose");
        SetErrorInfo(std::move(info));
        return kFailure;
      });
      return t;
    }();
    return table;
  }
  TestExternal* Child() {
    if (!child_) child_ = MakeObject<TestExternal>();
    return child_.Get();
  }

 private:
  Bstr name_{u"first"};
  Bstr items_[4] = {u"a", u"b", u"c", u"d"};
  ComPtr<TestExternal> child_;
};

class WebHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qvtest::LoadComponent(QV_TEST_CONTROL));
    std::string error;
    host_ = qvweb::WebHost::Create({QV_WEBEXT_DIR, QV_TEST_DATA_DIR "/browser", {}}, &error);
    ASSERT_TRUE(host_) << error;
    external_ = MakeObject<TestExternal>();
    bridge_ = host_->NewWebView(external_.Get());
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 400, 300);
    gtk_window_move(GTK_WINDOW(window_), 0, 0);
    gtk_container_add(GTK_CONTAINER(window_), bridge_->Widget());
    gtk_widget_show_all(window_);
  }
  void TearDown() override {
    if (window_) gtk_widget_destroy(window_);
    host_.reset();
    PumpEvents();
  }
  // Loads a page and waits until it is finished and has announced itself.
  bool Load(const std::string& uri) {
    bool finished = false;
    const gulong handler = g_signal_connect(bridge_->View(), "load-changed",
                                            G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer f) {
                                              if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(f) = true;
                                            }),
                                            &finished);
    webkit_web_view_load_uri(bridge_->View(), uri.c_str());
    const bool ok = WaitUntil([&] { return finished; }, 20000);
    g_signal_handler_disconnect(bridge_->View(), handler);
    return ok && WaitUntil([&] { return bridge_->Connected(); }, 5000);
  }
  std::string Evaluate(const std::string& script) { return EvaluateInPage(bridge_->View(), script); }
  std::string Call(const char16_t* name, std::vector<Variant> args = {}) {
    Variant result;
    const HRESULT hr = bridge_->CallFunction(name, args, &result);
    if (Failed(hr)) return "failed " + std::to_string(hr);
    return result.ToBstr().ToUtf8();
  }

  std::unique_ptr<qvweb::WebHost> host_;
  ComPtr<TestExternal> external_;
  qvweb::PageBridge* bridge_ = nullptr;
  GtkWidget* window_ = nullptr;
};

TEST_F(WebHostTest, PageReachesTheProgramsObjectWithValuesBothWays) {
  ASSERT_TRUE(Load(host_->PageUri("bridge.htm")));
  EXPECT_EQ(Call(u"values"), "changed,42,function,0.25,true,true,true,first,c,two,3:b,42,true,[a 2 [c d] []]");
}

TEST_F(WebHostTest, AMethodReadAgainOnTheSameObjectIsOneRoundTrip) {
  ASSERT_TRUE(Load(host_->PageUri("bridge.htm")));
  const std::uint64_t before = bridge_->AnsweredRequests();
  EXPECT_EQ(Call(u"twice_thrice"), "6");
  // window.external made, then the first read learns that Twice is a
  // method; the three calls follow.
  EXPECT_EQ(bridge_->AnsweredRequests() - before, 5u);
}

TEST_F(WebHostTest, FailuresAreScriptExceptionsWithTheirNumber) {
  ASSERT_TRUE(Load(host_->PageUri("bridge.htm")));
  EXPECT_EQ(Call(u"errors"), std::to_string(kFailure) + ":It failed on purpose," + std::to_string(DISP_E_BADINDEX) +
                                 "," + std::to_string(CO_E_CLASSSTRING) + "/Automation server can't create object");
}

TEST_F(WebHostTest, ProgramCallsPageFunctionsByName) {
  ASSERT_TRUE(Load(host_->PageUri("bridge.htm")));
  EXPECT_EQ(Call(u"add", {Variant(2), Variant(3)}), "5");
  EXPECT_EQ(Call(u"add", {Variant(u"a"), Variant(u"b")}), "ab");
  EXPECT_EQ(
      Call(u"kinds", {Variant(1), Variant(u"s"), Variant(true), Variant(external_.Get()), Variant::Null(), Variant()}),
      "number,string,boolean,object,null,undefined");
  Variant same;
  ASSERT_EQ(bridge_->CallFunction(u"echo", {Variant(external_.Get())}, &same), S_OK);
  EXPECT_EQ(same.DispatchValue(), static_cast<IDispatch*>(external_.Get()));  // identity survives the round trip
  Variant result;
  EXPECT_EQ(bridge_->CallFunction(u"no_such_function", {}, &result), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(bridge_->CallFunction(u"thrower", {}, &result), DISP_E_EXCEPTION);
  // Posted calls arrive in order, before a later waited one.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bridge_->PostFunction(u"record", {Variant(i)}), S_OK);
  EXPECT_EQ(Call(u"seen_text"), "0|1|2|3|4");
}

TEST_F(WebHostTest, EventsOfCreatedObjectsReachAttachedFunctions) {
  ASSERT_TRUE(Load(host_->PageUri("bridge.htm")));
  EXPECT_EQ(Call(u"events"), "false:one|second one|two");
}

TEST_F(WebHostTest, AWorkerThreadsEventsReachThePageInOrderWhileItWaits) {
  ASSERT_TRUE(Load(host_->PageUri("bridge.htm")));
  EXPECT_EQ(Call(u"worker_events"), "t0|t1|t2|t3");
}

TEST_F(WebHostTest, AnUnloadedPageReleasesItsObjects) {
  ASSERT_TRUE(Load(host_->PageUri("bridge.htm")));
  EXPECT_EQ(Call(u"values").substr(0, 7), "changed");
  EXPECT_GT(external_->RefCount(), 1u);
  ASSERT_TRUE(Load(host_->PageUri("bridge.htm")));
  // The new document's word that it replaced the last one is not waited
  // for by the load: on a busy machine it can come after the load's end.
  WaitUntil([&] { return external_->RefCount() == 2u; });
  EXPECT_EQ(external_->RefCount(), 2u);  // the test's and the view's
}

// A page's calls can still be queued when the host goes (a page calling in
// a loop, a closing page releasing its objects): they must be refused, not
// served by the freed host.
TEST_F(WebHostTest, CallsQueuedWhenTheHostGoesAreRefused) {
  ASSERT_TRUE(Load(host_->PageUri("bridge.htm")));
  webkit_web_view_evaluate_javascript(bridge_->View(), "setInterval(function () { window.external.Name; }, 0); 1", -1,
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
  PumpEvents();
  g_usleep(300 * 1000);  // the page's next call waits in our queue, unserved
  gtk_widget_destroy(window_);
  window_ = nullptr;
  host_.reset();
  EXPECT_TRUE(WaitUntil([&] { return external_->RefCount() == 1u; }, 2000));
  WaitUntil([] { return false; }, 300);  // let later calls arrive too
}

TEST_F(WebHostTest, PagesOutsideTheBrowserFolderGetNothing) {
  bool finished = false;
  g_signal_connect(bridge_->View(), "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer f) {
                     if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(f) = true;
                   }),
                   &finished);
  gchar* uri = g_filename_to_uri(QV_TEST_DATA_DIR "/outside.htm", nullptr, nullptr);
  webkit_web_view_load_uri(bridge_->View(), uri);
  g_free(uri);
  ASSERT_TRUE(WaitUntil([&] { return finished; }, 20000));
  EXPECT_EQ(Evaluate("typeof window.external + ',' + typeof ActiveXObject"), "undefined,undefined");
}

// A page inside the browser folder leads to one outside by a spelling that
// names a file inside as text: an escaped separator or escaped dots (WebKit
// resolves them only when it opens the file), or a link in the folder. The
// page reached gets nothing of the program, in the window or in a frame.
TEST_F(WebHostTest, NoSpellingOfAPathLeadsOutOfTheBrowserFolderWithTheBridge) {
  const char* const waysOut[] = {"..%2foutside.htm", "..%2Foutside.htm", "%2e%2e%2foutside.htm", "link-outside.htm"};
  for (const char* how : {"location", "link", "iframe"}) {
    for (const char* name : waysOut) {
      SCOPED_TRACE(std::string(how) + " to " + name);
      ASSERT_TRUE(Load(host_->PageUri("navigate.htm")));
      const std::string go = std::string("go('") + how + "', '" + name + "')";
      if (std::string(how) == "iframe") {
        EXPECT_EQ(Evaluate(go), "object");  // the page around the frame keeps its own
        EXPECT_TRUE(WaitUntil([&] { return Evaluate("framed") != ""; }, 20000));
        EXPECT_EQ(Evaluate("framed"), "outside undefined,undefined");
        continue;
      }
      Evaluate(go);
      // The page outside has loaded: the test reached it.
      ASSERT_TRUE(WaitUntil([&] { return Evaluate("document.title") == "outside"; }, 20000));
      EXPECT_EQ(Evaluate("probe()"), "undefined,undefined");
    }
  }
  // Escaped twice: a name of no file, decoded once; nothing of ours either.
  ASSERT_TRUE(Load(host_->PageUri("navigate.htm")));
  Evaluate("go('location', '..%252foutside.htm')");
  ASSERT_TRUE(WaitUntil([&] { return Evaluate("document.title") != "navigate"; }, 20000));
  EXPECT_EQ(Evaluate("typeof window.external + ',' + typeof ActiveXObject"), "undefined,undefined");
}

TEST_F(WebHostTest, EmbeddedControlFillsItsPlaceholderAlsoAfterAResize) {
  ASSERT_TRUE(Load(host_->PageUri("embed.htm")));
  EXPECT_EQ(Call(u"colour_at_start"), std::to_string(0x2080E0));  // the proxy existed before the script ran
  GtkWidget* widget = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (widget = bridge_->EmbeddedWidget("ctl")) && gtk_widget_get_mapped(widget); }));
  Settle();
  const Rgb green{0x10, 0xC0, 0x50};
  GtkWidget* view = GTK_WIDGET(bridge_->View());
  auto at = [&](int x, int y) { return ReadPixel(view, x, y); };
  auto filled = [&](int left, int top, int width, int height) {
    return at(left, top) == green && at(left + width - 1, top + height - 1) == green && at(left - 1, top) != green &&
           at(left, top - 1) != green && at(left + width, top) != green && at(left, top + height) != green;
  };
  EXPECT_TRUE(WaitUntil([&] { return filled(50, 40, 120, 80); }));
  EXPECT_EQ(Call(u"grow"), "1");
  EXPECT_TRUE(WaitUntil([&] {
    Settle();
    return filled(20, 40, 200, 80);
  }));
  EXPECT_EQ(Call(u"hide"), "1");
  EXPECT_TRUE(WaitUntil([&] { return !gtk_widget_get_visible(widget); }));
}

}  // namespace
