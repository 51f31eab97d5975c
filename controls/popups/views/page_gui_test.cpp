// The popup objects from a page on the browser host: a stand-in page
// creates them with new ActiveXObject; a message box owned by the main
// window is answered from native code and its answer reaches the page; the
// popup menu's OnClick reaches the page's handler before PopUp returns;
// the controls embedded in the page take keys and tell the page.
#include <gtest/gtest.h>

#include <filesystem>

#include "compat/classes/component_library.h"
#include "compat/testing/gui/gui_harness.h"
#include "compat/testing/temp_folder.h"
#include "controls/popups/views/testing/PopupsGuiSupport.h"
#include "shell/app/cntContIFace.h"

namespace {

namespace fs = std::filesystem;
using namespace qvtest::gui;
using qvcom::Variant;

class PopupsPageTest : public PopupsGuiTest {
 protected:
  void SetUp() override {
    PopupsGuiTest::SetUp();
    const fs::path root = folder_.Path();
    fs::create_directories(root / "sys/webext");
    fs::create_directories(root / "file/browser");
    fs::copy_file(fs::path(QV_STAGE_DIR) / "sys/webext/libqvWebExtension.so", root / "sys/webext/libqvWebExtension.so");
    fs::copy_file(fs::path(QV_TEST_DATA_DIR) / "browser/index.htm", root / "file/browser/index.htm");
    shell_ = qvcom::MakeObject<cntContIFace>(cntStartInfo{u"", false, "/x/sys/exec/quorvel", root});
    ASSERT_EQ(shell_->Run(), qvcom::S_OK);
    ASSERT_TRUE(WaitUntil([&] { return shell_->PageReady() && shell_->Bridge()->Connected(); }, 30000));
  }
  void TearDown() override {
    if (shell_ && shell_->MainWindow()) gtk_widget_destroy(shell_->MainWindow());
    shell_.Reset();
    PopupsGuiTest::TearDown();
  }
  std::string Call(const char16_t* name) {
    Variant result;
    const qvcom::HRESULT hr = shell_->Bridge()->CallFunction(name, {}, &result);
    return qvcom::Failed(hr) ? "failed" : result.ToBstr().ToUtf8();
  }
  qvcom::ComPtr<cntContIFace> shell_;
};

TEST_F(PopupsPageTest, APageCreatesTheObjectsAndGetsTheirAnswersAndEvents) {
  EXPECT_EQ(Call(u"create_all"), "object|object|object|object|1, 0, 11, 2|1, 0, 11, 2|1, 0, 11, 2|36");

  GtkWindow* owner = nullptr;
  WhenDialog("Quorvel", [&](GtkDialog* box) {
    owner = gtk_window_get_transient_for(GTK_WINDOW(box));
    qvgtk::PressDialogButton(box, qvgtk::kButtonNo);
  });
  EXPECT_EQ(Call(u"ask"), "7");
  EXPECT_EQ(owner, GTK_WINDOW(shell_->MainWindow()));

  // The menu without an owner of its own belongs to the main window.
  GtkWidget* attachedTo = nullptr;
  When(
      [] {
        GList* windows = gtk_window_list_toplevels();
        bool shown = false;
        for (GList* w = windows; w; w = w->next)
          shown |= gtk_widget_get_mapped(GTK_WIDGET(w->data)) && FindWidget(GTK_WIDGET(w->data), GTK_TYPE_MENU);
        g_list_free(windows);
        return shown;
      },
      [&] {
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
          if (GtkWidget* menu = FindWidget(GTK_WIDGET(w->data), GTK_TYPE_MENU))
            if (gtk_widget_get_mapped(menu)) attachedTo = gtk_menu_get_attach_widget(GTK_MENU(menu));
        g_list_free(windows);
        PressKey(GDK_KEY_e);  // the access key of "&Eight"
      });
  EXPECT_EQ(Call(u"pop_up"), "8");
  EXPECT_EQ(attachedTo, shell_->MainWindow());
}

TEST_F(PopupsPageTest, TheEmbeddedEditBoxCleansFiltersAndTellsThePage) {
  EXPECT_EQ(Call(u"edit_setup"), "1.5");
  GtkWidget* entry = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    return (entry = shell_->Bridge()->EmbeddedWidget("edit")) && gtk_widget_get_mapped(entry);
  }));
  ASSERT_TRUE(GTK_IS_ENTRY(entry));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "1.5");

  ASSERT_TRUE(FocusWindow(shell_->MainWindow()));
  gtk_widget_grab_focus(entry);
  Settle();
  for (unsigned key : {GDK_KEY_End, GDK_KEY_0, GDK_KEY_period, GDK_KEY_a}) PressKey(key);
  Settle();
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "1.50");
  gtk_widget_grab_focus(GTK_WIDGET(shell_->Bridge()->View()));
  Settle();
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "1.5");
  EXPECT_TRUE(WaitUntil([&] { return Call(u"edit_events").find("lost") != std::string::npos; }));
  EXPECT_EQ(Call(u"edit_events"), "change 1.5|set|change 1.5|lost 1.5");
}

TEST_F(PopupsPageTest, TheEmbeddedComboBoxSelectsAheadAndTellsThePageOfPicks) {
  EXPECT_EQ(Call(u"combo_setup"), "1|3|alpha|2");
  GtkWidget* held = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    return (held = shell_->Bridge()->EmbeddedWidget("combo")) && gtk_widget_get_mapped(held);
  }));
  GtkComboBox* combo = GTK_COMBO_BOX(FindWidget(held, GTK_TYPE_COMBO_BOX));
  ASSERT_TRUE(combo);
  EXPECT_EQ(gtk_combo_box_get_active(combo), 1);

  ASSERT_TRUE(FocusWindow(shell_->MainWindow()));
  gtk_widget_grab_focus(GTK_WIDGET(combo));
  Settle();
  // The walk starts with the pinned Gamma, which is at or after "b".
  PressKey(GDK_KEY_b);
  EXPECT_TRUE(WaitUntil([&] { return gtk_combo_box_get_active(combo) == 0; }, 3000));
  PressKey(GDK_KEY_Down);  // the user's own pick
  PressKey(GDK_KEY_Tab);
  EXPECT_TRUE(WaitUntil([&] { return Call(u"combo_events").find("tab") != std::string::npos; }));
  EXPECT_EQ(Call(u"combo_events"), "alpha=a|tab");
}

}  // namespace
