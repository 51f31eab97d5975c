// The browser folder check on the URIs pages are loaded from: escapes that
// WebKit keeps in a URI and resolves when it opens the file, and links,
// must not let a page outside the folder pass as one inside.
#include "compat/webhost/browser_folder.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>

#include "compat/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class BrowserFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path root = folder_.Path();
    for (const char* file : {"browser/index.htm", "browser/sub/page.htm", "browser/..%2foutside.htm", "outside.htm",
                             "browser2/page.htm"}) {
      fs::create_directories((root / file).parent_path());
      std::ofstream(root / file) << "<html></html>";
    }
    fs::create_symlink("../outside.htm", root / "browser/link.htm");
    fs::create_symlink("index.htm", root / "browser/inside-link.htm");
    fs::create_symlink("..", root / "browser/up");
    fs::create_symlink("browser", root / "alias");
    browser_ = CanonicalFolder((root / "browser").string());
    gchar* uri = g_filename_to_uri(browser_.c_str(), nullptr, nullptr);
    uri_ = std::string(uri) + "/";
    g_free(uri);
  }
  bool Allowed(const std::string& uri) const { return qvweb::FileUriInFolder(uri.c_str(), browser_); }
  static std::string CanonicalFolder(const std::string& path) { return qvweb::CanonicalFolder(path); }

  qvtest::TempFolder folder_;
  std::string browser_;
  std::string uri_;  // file:///.../browser/
};

TEST_F(BrowserFolderTest, PagesInsideTheFolderPass) {
  for (const char* page : {"index.htm", "sub/page.htm", "sub/../index.htm", "./index.htm", "index.htm?x=1#top",
                           "%69ndex.htm", "..%252foutside.htm"}) {
    SCOPED_TRACE(page);
    EXPECT_TRUE(Allowed(uri_ + page));
  }
  EXPECT_TRUE(Allowed("file://localhost" + browser_ + "/index.htm"));
}

TEST_F(BrowserFolderTest, EscapedDotsAndLinksLeadingOutAreRefused) {
  for (const char* page : {"..%2foutside.htm",
                           "..%2Foutside.htm",
                           "%2e%2e%2foutside.htm",
                           "%2E%2E%2Foutside.htm",
                           "%2e%2e/outside.htm",
                           "../outside.htm",
                           "sub/..%2f..%2foutside.htm",
                           "sub/../../outside.htm",
                           "..%252foutside.htm%00",
                           "link.htm",
                           "up/outside.htm",
                           "inside-link.htm",
                           "up/browser/index.htm",
                           "sub",
                           "sub/",
                           "up/browser2/page.htm",
                           "missing.htm",
                           "index.htm%zz",
                           "%00",
                           ""}) {
    SCOPED_TRACE(page);
    EXPECT_FALSE(Allowed(uri_ + page));
  }
}

TEST_F(BrowserFolderTest, OnlyLocalFileUrisOfTheFolderPass) {
  const fs::path root = folder_.Path();
  for (const std::string& uri :
       {std::string("http://localhost") + browser_ + "/index.htm", "file://elsewhere" + browser_ + "/index.htm",
        std::string("about:blank"), uri_, uri_.substr(0, uri_.size() - 1),
        "file://" + (root / "browser2/page.htm").string(), std::string("not a uri")}) {
    SCOPED_TRACE(uri);
    EXPECT_FALSE(Allowed(uri));
  }
  EXPECT_FALSE(qvweb::FileUriInFolder(nullptr, browser_));
  EXPECT_FALSE(qvweb::FileUriInFolder((uri_ + "index.htm").c_str(), ""));
}

// The folder is resolved once, when the host starts; a page reached through
// a link to it is refused like any link on the way.
TEST_F(BrowserFolderTest, TheFolderIsResolvedThroughItsLinksAndPagesAreNot) {
  const std::string viaLink = CanonicalFolder((folder_.Path() / "alias").string());
  EXPECT_EQ(viaLink, browser_);
  gchar* uri = g_filename_to_uri((folder_.Path() / "alias/index.htm").c_str(), nullptr, nullptr);
  EXPECT_FALSE(qvweb::FileUriInFolder(uri, viaLink));
  g_free(uri);
  EXPECT_EQ(CanonicalFolder((folder_.Path() / "none").string()), "");
}

// A folder of the page's path switched for a link (as during a load): the
// same URI passes before and is refused after.
TEST_F(BrowserFolderTest, AFolderSwitchedForALinkIsRefused) {
  const fs::path sub = fs::path(browser_) / "sub";
  EXPECT_TRUE(Allowed(uri_ + "sub/page.htm"));
  fs::rename(sub, fs::path(browser_) / "real-sub");
  fs::create_directory_symlink("real-sub", sub);
  EXPECT_FALSE(Allowed(uri_ + "sub/page.htm"));
  EXPECT_TRUE(Allowed(uri_ + "real-sub/page.htm"));
}

}  // namespace
