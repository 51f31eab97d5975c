#include "batch/qvlOutputClaims.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"

namespace {

namespace fs = std::filesystem;

// An output another input has is refused, with the earlier input; the same
// input may take its output again.
TEST(OutputClaims, AnOutputBelongsToTheFirstInputThatTookIt) {
  qvlOutputClaims claims;
  EXPECT_EQ(claims.Claim(u"/in/p.cut", u"/out/p.tap"), std::nullopt);
  EXPECT_EQ(claims.Claim(u"/in/q.cut", u"/out/q.tap"), std::nullopt);
  EXPECT_EQ(claims.Claim(u"/in/p.cut", u"/out/p.tap"), std::nullopt);
  EXPECT_EQ(claims.Claim(u"/in/p.cxm", u"/out/p.tap"), std::u16string(u"/in/p.cut"));
  EXPECT_EQ(claims.Claim(u"/in/p.cxm", u"/out/p.htm"), std::nullopt);  // a debug listing is another file
  EXPECT_EQ(SameOutputRefusal(u"/in/p.cxm", u"/in/p.cut"),
            u"Input file /in/p.cxm is not processed: its output file is that of input file /in/p.cut");
}

// An output that is the option file, by any name, is refused.
TEST(OutputClaims, AnOutputThatIsTheOptionFileIsRefused) {
  qvtest::TempFolder folder;
  const fs::path option = folder.Path() / "m.qvopt";
  std::ofstream(option) << "<x/>";
  fs::create_hard_link(option, folder.Path() / "hard.tap");
  fs::create_symlink(option, folder.Path() / "link.tap");
  const auto refusal = [&](const char* output) {
    return OutputIsOptionFileRefusal(qvtext::Utf8ToUtf16((folder.Path() / output).string()),
                                     qvtext::Utf8ToUtf16(option.string()));
  };
  for (const char* output : {"m.qvopt", "hard.tap", "link.tap"})
    EXPECT_EQ(refusal(output), u"Output file " + qvtext::Utf8ToUtf16((folder.Path() / output).string()) +
                                   u" is the option file " + qvtext::Utf8ToUtf16(option.string()) +
                                   u": nothing has been processed")
        << output;
  EXPECT_EQ(refusal("other.tap"), u"");
}

}  // namespace
