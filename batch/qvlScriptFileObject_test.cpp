// The scripts' file object (the option-file update, the window's pages)
// reads the file a name's bytes name, whole, and tells a file that another
// program rewrote while it was read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "batch/qvlOptionFileUpdate.h"
#include "compat/classes/class_creation.h"
#include "compat/testing/component_library.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/path_text.h"
#include "compat/text/unicode.h"
#include "engine/foundation/util/utlInfoOutput.h"

namespace {

namespace fs = std::filesystem;
using qvcom::Variant;

// Keeps what the update reports, localized (its arguments put in) through
// the locale manager, as in the program.
class KeptOutput : public utlInfoOutput {
 public:
  KeptOutput() {
    EXPECT_TRUE(qvtest::LoadComponent(QV_STAGE_DIR "/sys/ocx/langhub.so"));
    qvcom::ComPtr<ILocaleManager> manager;
    if (qvcom::Succeeded(qvcom::CreateInstance(u"langhub.LocaleManager", ILocaleManager::iid, manager.PutVoid()))) {
      std::int32_t cookie = 0;
      manager->GetLangFileCookie(0, qvcom::Bstr(u"Quorvel"), &cookie);
      SetLocale(manager.Get(), cookie);
    }
  }
  void fire_on_error(std::int32_t, const utlBstring&) override {}
};

// Runs `update_file(path)` of `script`; its text, or the error reported.
std::string RunScript(const std::u16string& script, const fs::path& path, bool* succeeded) {
  KeptOutput owner;
  Variant result;
  const qvcom::HRESULT hr = RunUpdateScript(script, &result, owner, qvtext::PathToUtf16(path.string()), u"");
  *succeeded = qvcom::Succeeded(hr) && result.Type() == qvcom::VT_BSTR;
  return *succeeded ? qvtext::Utf16ToUtf8(result.StringValue().View()) : qvtext::Utf16ToUtf8(owner.LastMsgText());
}

constexpr char16_t kReadAll[] =
    u"function update_file(p) {\n"
    u"  var fso = new ActiveXObject('Scripting.FileSystemObject');\n"
    u"  if (!fso.FileExists(p)) return 'missing';\n"
    u"  return fso.OpenTextFile(p, 1).ReadAll();\n"
    u"}";

TEST(ScriptFileObject, OpensTheFileTheNamesBytesName) {
  qvtest::TempFolder folder;
  // An ISO-8859-1 name, and the file its UTF-8 reading would name.
  const fs::path latin1 = folder.Path() /
                          "d\xFC"
                          "se.qvopt";
  std::ofstream(latin1, std::ios::binary) << "<latin1/>";
  std::ofstream(folder.Path() /
                    "d\xEF\xBF\xBD"
                    "se.qvopt",
                std::ios::binary)
      << "<decoy/>";
  bool succeeded = false;
  EXPECT_EQ(RunScript(kReadAll, latin1, &succeeded), "<latin1/>");
  EXPECT_TRUE(succeeded);
  EXPECT_EQ(RunScript(kReadAll, folder.Path() / "missing.qvopt", &succeeded), "missing");
}

// An editor saving the file (cut to nothing, written again) while the
// scripts read it: the whole file, or the change told, never a signal.
TEST(ScriptFileObject, AFileRewrittenWhileReadIsToldAsChanged) {
  qvtest::TempFolder folder;
  const fs::path file = folder.Path() / "big.qvopt";
  const std::string content = "<a>" + std::string(16 << 20, 'x') + "</a>";
  std::ofstream(file, std::ios::binary) << content;
  std::atomic<bool> done{false};
  std::thread editor([&] {
    while (!done) {
      const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
      if (fd < 0) continue;
      for (std::size_t at = 0; at < content.size();) {
        const ssize_t n = ::write(fd, content.data() + at, std::min<std::size_t>(content.size() - at, 1 << 16));
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      ::close(fd);
    }
  });
  int changed = 0;
  for (int i = 0; i < 20; ++i) {
    bool succeeded = false;
    const std::string text = RunScript(kReadAll, file, &succeeded);
    if (succeeded) {
      // Read while no write came: the file as it stood then.
      EXPECT_LE(text.size(), content.size());
      EXPECT_EQ(text.find_first_not_of("<a>x/"), std::string::npos);
    } else {
      EXPECT_TRUE(text.ends_with("\nInternal error: The file " + file.string() + " changed while it was read")) << text;
      ++changed;
    }
  }
  done = true;
  editor.join();
  EXPECT_GT(changed, 0);
}

}  // namespace
