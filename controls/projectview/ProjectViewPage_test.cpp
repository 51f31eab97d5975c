// Both trees embedded in a page through the browser host: the page links
// them, fills the project tree from the files it loads, and calls the tree
// back from its events.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "compat/classes/component_library.h"
#include "compat/testing/component_library.h"
#include "compat/testing/gui/gui_harness.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "compat/webhost/web_host.h"

namespace {

using qvcom::HRESULT;
using qvcom::Variant;
using namespace qvtest::gui;

// Every name lookup and every invoke is refused here, so a page that calls its external object
// gets an error code, and no test can come to depend on a host member.
class Nothing final : public qvcom::ComObject<qvcom::IDispatch> {
 public:
  HRESULT GetIDOfName(std::u16string_view, qvcom::DISPID*) override { return qvcom::DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(qvcom::DISPID, std::uint16_t, std::span<Variant>, Variant*, qvcom::ExcepInfo*) override {
    return qvcom::DISP_E_MEMBERNOTFOUND;
  }
};

// SetUp brings one page to the point where its script functions can be called. The tests then act
// through Call and look at the real GTK widgets through Rows, so each one checks both what the
// page was told and what the user would see.
class ProjectViewPage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The libraries are loaded before the page because its trees are created from them. A failed
    // ASSERT leaves SetUp at once and skips the test body, but TearDown still runs.
    for (const char* library : {QV_LANGHUB, QV_KINEMATICS_LIBRARY, QV_PROJECTVIEW_LIBRARY})
      ASSERT_TRUE(qvtest::LoadComponent(library));
    std::string error;
    host_ = qvweb::WebHost::Create({QV_WEBEXT_DIR, QV_TEST_DATA_DIR "/browser", {}}, &error);
    ASSERT_TRUE(host_) << error;
    bridge_ = host_->NewWebView(external_.Get());
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 480, 260);
    gtk_window_move(GTK_WINDOW(window_), 0, 0);
    gtk_container_add(GTK_CONTAINER(window_), bridge_->Widget());
    gtk_widget_show_all(window_);
    bool finished = false;
    // Connected before the load is started, so that the finished event can't pass unseen.
    const gulong handler = g_signal_connect(bridge_->View(), "load-changed",
                                            G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer f) {
                                              if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(f) = true;
                                            }),
                                            &finished);
    webkit_web_view_load_uri(bridge_->View(), host_->PageUri("trees.htm").c_str());
    ASSERT_TRUE(WaitUntil([&] { return finished; }, 20000));
    g_signal_handler_disconnect(bridge_->View(), handler);
    // The end of the load doesn't yet mean that the bridge can be used. Call goes through the
    // bridge, so its connection is waited for separately.
    ASSERT_TRUE(WaitUntil([&] { return bridge_->Connected(); }, 5000));
  }
  void TearDown() override {
    // The window is null when SetUp stopped early. It is destroyed while the host still exists,
    // since the bridge whose widget it contains came from that host; the last PumpEvents lets GTK
    // finish what the teardown queued.
    if (window_) gtk_widget_destroy(window_);
    host_.reset();
    PumpEvents();
  }
  // Results come back as text whatever their type, which is why the tests compare with "1" or "0".
  // A failed call yields "failed" and the HRESULT, so a mismatch prints the code instead of an
  // empty string.
  std::string Call(const char16_t* name, std::vector<Variant> args = {}) {
    Variant result;
    const HRESULT hr = bridge_->CallFunction(name, args, &result);
    if (qvcom::Failed(hr)) return "failed " + std::to_string(hr);
    return result.ToBstr().ToUtf8();
  }
  // Also creates the file, with one line in it, so the returned path names something that exists
  // on disk.
  std::string Path(const std::string& name) {
    const auto path = folder_.Path() / name;
    std::ofstream(path) << "x\n";
    return path.string();
  }
  static Variant Text(const std::string& s) { return Variant(qvcom::Bstr(qvtext::Utf8ToUtf16(s))); }
  // The rows of an embedded tree's view, by label, in order.
  std::vector<std::string> Rows(const char* id) {
    GtkWidget* scrolled = bridge_->EmbeddedWidget(id);
    if (!scrolled) return {};
    GtkTreeView* tree = GTK_TREE_VIEW(gtk_bin_get_child(GTK_BIN(scrolled)));
    GtkTreeModel* model = gtk_tree_view_get_model(tree);
    std::vector<std::string> rows;
    // A model with one column has its label in column 0; one with more has it in column 1.
    const int label = gtk_tree_model_get_n_columns(model) > 1 ? 1 : 0;
    std::pair<std::vector<std::string>*, int> into(&rows, label);
    // The walk is depth first, each parent before its children, and takes in collapsed rows too.
    // The result is flat, so it proves the order of the rows but not their nesting.
    gtk_tree_model_foreach(
        model,
        [](GtkTreeModel* m, GtkTreePath*, GtkTreeIter* iter, gpointer data) -> gboolean {
          auto* out = static_cast<std::pair<std::vector<std::string>*, int>*>(data);
          gchar* text = nullptr;
          // GTK hands out a copy of the string, hence the g_free. A null label becomes "" so that
          // the row still counts.
          gtk_tree_model_get(m, iter, out->second, &text, -1);
          out->first->push_back(text ? text : "");
          g_free(text);
          return FALSE;
        },
        &into);
    return rows;
  }

  qvtest::TempUserSettings settings_;
  qvtest::TempFolder folder_;
  std::unique_ptr<qvweb::WebHost> host_;
  qvcom::ComPtr<Nothing> external_ = qvcom::MakeObject<Nothing>();
  // Obtained from host_ and not freed here; it must not be used once TearDown has reset the host.
  qvweb::PageBridge* bridge_ = nullptr;
  GtkWidget* window_ = nullptr;
};

TEST_F(ProjectViewPage, TheProjectTreeFillsItsPlaceholderWithTheLoadedFiles) {
  const std::string opt = Path("m.qvopt"), cut = Path("part.cut");
  EXPECT_EQ(Call(u"load_file", {Text(opt)}), "1");
  EXPECT_EQ(Call(u"load_file", {Text(cut)}), "1");
  GtkWidget* widget = nullptr;
  // The assignment inside the condition looks the widget up again on each poll, so after the wait
  // it is both non-null and mapped. Only then does its allocation mean anything.
  ASSERT_TRUE(WaitUntil([&] { return (widget = bridge_->EmbeddedWidget("tree")) && gtk_widget_get_mapped(widget); }));
  Settle();
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  EXPECT_EQ(a.width, 240);
  EXPECT_EQ(a.height, 220);
  EXPECT_EQ(Rows("tree"), (std::vector<std::string>{"New Session", "m.qvopt", "CLDATA files", "part.cut"}));
}

// Two files are added under one cut and the first is deleted by its label. Both the delete and the
// later query must answer with the second path alone, while the event carries the full path of the
// deleted file.
TEST_F(ProjectViewPage, AHandlerCallingTheTreeBackLeavesTreeAndPageAgreeing) {
  const std::string opt = Path("m.qvopt"), cut = Path("part.cut"), first = Path("part.tap"), second = Path("part2.tap");
  ASSERT_EQ(Call(u"load_file", {Text(cut)}), "1");
  ASSERT_EQ(Call(u"add_nc", {Text(cut), Text(first), Text(opt)}), "1");
  ASSERT_EQ(Call(u"add_nc", {Text(cut), Text(second), Text(opt)}), "1");
  EXPECT_EQ(Call(u"delete_nc", {Text("part.tap")}), second);
  EXPECT_EQ(Call(u"children", {Text(cut)}), second);
  const std::string log = Call(u"event_log");
  EXPECT_NE(log.find("DeleteTap " + first), std::string::npos) << log;
  // The option file was only passed to add_nc and not loaded with load_file, so the session shows
  // "None" where the other test shows "m.qvopt".
  EXPECT_EQ(Rows("tree"), (std::vector<std::string>{"New Session", "None", "CLDATA files", "part.cut", "part2.tap"}));
}

TEST_F(ProjectViewPage, TheKinematicsTreeShowsTheTemplateMachinesChain) {
  std::ifstream in(QV_STAGE_DIR "/file/browser/mtd_templates/3-axis.xmtd");
  const std::string listing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that can't be opened reads as an empty string, so this also catches a missing template.
  ASSERT_FALSE(listing.empty());
  EXPECT_EQ(Call(u"show_machine", {Text(listing)}), "0");
  const std::vector<std::string> rows = Rows("mtd");
  // An ASSERT, because the next check indexes rows[0].
  ASSERT_GT(rows.size(), 3u);
  EXPECT_EQ(rows[0], "MTD Root");
  EXPECT_NE(std::find(rows.begin(), rows.end(), "X"), rows.end());
}

}  // namespace
