#pragma once
// The shell with its window and a test page, under the GUI test harness: an
// installation tree of the test's own, the page's functions called by name,
// the object's methods called as the page calls them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compat/testing/gui/gui_harness.h"
#include "compat/testing/temp_folder.h"
#include "shell/app/cntContIFace.h"

// The pointer moved, and its left button pressed or released, through XTEST.
void MovePointer(int x, int y);
void PressButton(bool down);
// Where a widget's point lies on the screen.
GdkPoint ScreenPointOf(GtkWidget* widget, int x, int y);

class ShellTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // The Debug switch of the run.
  virtual bool Debug() const { return false; }
  // Runs before the object is made (the user's language, translations).
  virtual void BeforeStart() {}

  std::string Call(const char16_t* name, std::vector<qvcom::Variant> args = {});
  int Runs(const char16_t* code);
  qvcom::HRESULT Hook(const char16_t* name, std::vector<qvcom::Variant> args);
  std::string Reported();
  bool FocusPage();
  std::filesystem::path Root() const { return folder_.Path(); }

  qvtest::TempFolder folder_;
  qvtest::TempUserSettings settings_;
  qvcom::ComPtr<cntContIFace> shell_;
};
