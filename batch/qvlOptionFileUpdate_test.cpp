/*
 * These tests run update scripts through RunUpdateScript and check either the text that
 * "update_file" returns or the error kept by the owner. RecordingOutput is that owner; most tests
 * build a fresh one for each run, so LastMsgText speaks of that run alone. The scripts are short
 * literals, small files joined by JoinUpdateScripts, or the staged set under QV_STAGE_DIR. The
 * last tests cover option files in UTF-16 or UTF-32, first by their leading bytes and then through
 * a whole update that must refuse one.
 */
#include "batch/qvlOptionFileUpdate.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/catalogue/cntMessageCatalogue.h"
#include "common/components/qvlScriptHostObjects.h"
#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/testing/component_library.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "engine/foundation/util/utlInfoOutput.h"

namespace {

using qvcom::Variant;

// Keeps what the update reports, localized (and so with its arguments put
// in) through the locale manager as in the program.
class RecordingOutput : public utlInfoOutput {
 public:
  // Loading the component comes first because CreateInstance below looks up a class it provides.
  // The catalogue is filled even when that creation fails, so message numbers still have texts.
  RecordingOutput() {
    EXPECT_TRUE(qvtest::LoadComponent(QV_STAGE_DIR "/sys/ocx/langhub.so"));
    qvcom::ComPtr<ILocaleManager> manager;
    if (qvcom::Succeeded(qvcom::CreateInstance(u"langhub.LocaleManager", ILocaleManager::iid, manager.PutVoid()))) {
      std::int32_t cookie = 0;
      manager->GetLangFileCookie(0, qvcom::Bstr(u"Quorvel"), &cookie);
      SetLocale(manager.Get(), cookie);
    }
    cntFillMessageCatalogue(*this);
  }
  // Nothing is recorded here: the tests read the report afterwards through LastMsgText.
  void fire_on_error(std::int32_t, const utlBstring&) override {}
};

std::u16string StagedScripts() { return qvtext::Utf8ToUtf16(std::string(QV_STAGE_DIR) + "/file/browser/scripts"); }

// Binary mode writes the bytes exactly as given, which the encoding tests depend on. The stream is
// a temporary, so the file is closed, and its content flushed, before the function returns.
void WriteFile(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct ScriptCase {
  const char* name;
  const char16_t* script;
  bool succeeds;
  const char16_t* resultOrError;  // the text returned, or the reported text's end
};

class UpdateScriptTest : public ::testing::TestWithParam<ScriptCase> {};

// A success must come back as a VT_BSTR equal to the expected text. A failure is compared by its
// end only, so whatever precedes the expected words in the report does not matter.
TEST_P(UpdateScriptTest, RunsUpdateFileAndReportsScriptErrors) {
  const ScriptCase& c = GetParam();
  RecordingOutput owner;
  Variant result;
  const qvcom::HRESULT hr = RunUpdateScript(c.script, &result, owner, u"/opt/mill.qvopt", u"/lang");
  if (c.succeeds) {
    ASSERT_TRUE(qvcom::Succeeded(hr)) << std::hex << hr;
    ASSERT_EQ(result.Type(), qvcom::VT_BSTR);
    EXPECT_EQ(result.StringValue().View(), std::u16string_view(c.resultOrError));
  } else {
    EXPECT_TRUE(qvcom::Failed(hr));
    const std::u16string reported = owner.LastMsgText();
    const std::u16string expected = c.resultOrError;
    EXPECT_TRUE(reported.ends_with(expected)) << qvtext::Utf16ToUtf8(reported);
  }
}

// Each case name becomes part of a test name, so it must be unique and hold only letters, digits
// and underscores. ArgumentsInOrder joins its three parameters with "|", which proves both their
// order and that the version passed is "3,0,2,5". MemberNameKeepsCase calls getString where the
// object has GetString, and must fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateScriptTest,
    ::testing::Values(
        ScriptCase{"ArgumentsInOrder", u"function update_file(p, v, f) { return p + '|' + v + '|' + f; }", true,
                   u"/opt/mill.qvopt|3,0,2,5|/lang"},
        ScriptCase{"CatalogueText", u"function update_file() { return console.GetString(75); }", true, u"Format"},
        ScriptCase{"UnknownIdIsEmpty", u"function update_file() { return '[' + console.GetString(9999) + ']'; }", true,
                   u"[]"},
        ScriptCase{"MemberNameKeepsCase", u"function update_file() { return console.getString(5); }", false, u""},
        ScriptCase{"ThrownMessage", u"function update_file() { throw new Error('bad version'); }", false,
                   u"Internal error: bad version"},
        ScriptCase{"ThrownWithoutDescription", u"function update_file() { throw new Error(''); }", false,
                   u"Internal error: unknown"},
        ScriptCase{"SyntaxError", u"function update_file( { return 1; }", false, u""},
        ScriptCase{"NoEntry", u"var x = 1;", false, u""}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the first and the last name of kUpdateScriptFiles exist here, so 23 files are skipped. The
// first file ends in a line comment without a line break: joined directly, the declaration of
// update_file would become part of that comment and the run would have no entry function.
TEST(UpdateScripts, AFileMissingFromTheSetAddsNothingAndAStrayCommentCannotSwallowTheNext) {
  qvtest::TempFolder folder;
  WriteFile(folder.Path() / "domFundamental.js", "function first() { return 'a'; } // no line break");
  WriteFile(folder.Path() / "qvlGeneralShared.js", "function update_file() { return first(); }");
  const std::u16string text = JoinUpdateScripts(qvtext::Utf8ToUtf16(folder.Path().string()));
  RecordingOutput owner;
  Variant result;
  ASSERT_TRUE(qvcom::Succeeded(RunUpdateScript(text, &result, owner, u"x", u"y")));
  EXPECT_EQ(result.StringValue().View(), u"a");
}

// The staged scripts are joined once and run for four files, each with its own owner and result.
// Errors are compared by their end because the temporary folder's path, which differs from run to
// run, may stand earlier in the message.
TEST(UpdateScripts, TheInstalledScriptsReturnAnOptionFileAsItStands) {
  qvtest::TempFolder folder;
  const std::string optionFile = "<?xml version=\"1.0\"?>\n<qvl:option-file xmlns:qvl=\"urn:Kerrow\"/>\n";
  const std::string malformed = "<qvl:option-file xmlns:qvl=\"urn:Kerrow\">\n<broken>\n";
  WriteFile(folder.Path() / "good.qvopt", optionFile);
  WriteFile(folder.Path() / "bad.qvopt", malformed);
  WriteFile(folder.Path() / "other.xml", "<PROGRAM/>");
  const std::u16string scripts = JoinUpdateScripts(StagedScripts());

  struct Case {
    const char* file;
    bool succeeds;
    std::string text;  // returned, or the end of the reported error
  } cases[] = {
      {"good.qvopt", true, optionFile},
      // A text that is not XML comes back unchanged; loading it reports where it breaks.
      {"bad.qvopt", true, malformed},
      {"other.xml", false, "is not an option file"},
      {"missing.qvopt", false, "missing.qvopt'"},
  };
  for (const Case& c : cases) {
    // The trace adds the file name to a failed expectation, which would otherwise look alike for
    // all four cases.
    SCOPED_TRACE(c.file);
    RecordingOutput owner;
    Variant result;
    const std::u16string path = qvtext::Utf8ToUtf16((folder.Path() / c.file).string());
    const qvcom::HRESULT hr = RunUpdateScript(scripts, &result, owner, path, u"/lang");
    if (c.succeeds) {
      ASSERT_TRUE(qvcom::Succeeded(hr));
      EXPECT_EQ(qvtext::Utf16ToUtf8(result.StringValue().View()), c.text);
    } else {
      EXPECT_TRUE(qvcom::Failed(hr));
      EXPECT_TRUE(qvtext::Utf16ToUtf8(owner.LastMsgText()).ends_with(c.text))
          << qvtext::Utf16ToUtf8(owner.LastMsgText());
    }
  }
}

// The second argument of OpenTextFile is the mode, and 2 asks for writing (1 is reading). The
// script would return normally if the call were accepted, so the failed result shows that the mode
// was refused.
TEST(UpdateScripts, TheFileObjectOnlyReads) {
  RecordingOutput owner;
  Variant result;
  const qvcom::HRESULT hr = RunUpdateScript(
      u"function update_file(p) { new ActiveXObject('Scripting.FileSystemObject').OpenTextFile(p, 2); return ''; }",
      &result, owner, u"/tmp/anything", u"");
  EXPECT_TRUE(qvcom::Failed(hr));
}

}  // namespace

// A text in units of two or four bytes is found by its mark or by its
// first "<", never in UTF-8 (with a mark or without) or a short file.
TEST(UpdateScripts, TextsInUtf16OrUtf32AreToldByTheirEncoding) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the zero bytes inside the literals; a view made from a plain pointer would
  // end at the first one, leaving "<\0?\0" as a single "<". The UTF-32 little-endian mark FF FE 00
  // 00 begins with the UTF-16 mark FF FE, so these cases also hold the detection to telling the
  // longer mark from the shorter.
  const struct {
    std::string_view head;
    std::u16string_view encoding;
  } cases[] = {
      {"\xFF\xFE<\0?\0"sv, u"UTF-16 (little-endian)"},
      {"\xFE\xFF\0<\0?"sv, u"UTF-16 (big-endian)"},
      {"<\0?\0"sv, u"UTF-16 (little-endian)"},
      {"\0<\0?"sv, u"UTF-16 (big-endian)"},
      {"\xFF\xFE\0\0<\0\0\0"sv, u"UTF-32 (little-endian)"},
      {"\0\0\xFE\xFF\0\0\0<"sv, u"UTF-32 (big-endian)"},
      {"<\0\0\0"sv, u"UTF-32 (little-endian)"},
      {"\xEF\xBB\xBF<?xml"sv, u""},
      {"<?xml"sv, u""},
      {"<"sv, u""},
      {""sv, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(qvtext::Utf16ToUtf8(c.encoding));
    EXPECT_EQ(WideEncodingOf(c.head), c.encoding);
  }
}

// The file object refuses such a file naming its encoding, and so the
// update does: it is never read as a few bytes of nothing.
TEST(UpdateScripts, AnOptionFileInUtf16IsRefusedNamingItsEncoding) {
  qvtest::TempFolder folder;
  // The text starts with the little-endian mark, and the loop then adds a zero byte after each
  // ASCII character: "<" is written as 3C 00.
  std::string wide = "\xFF\xFE";
  for (const char c :
       std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<qvl:option-file xmlns:qvl=\"urn:Kerrow\"/>\n"))
    wide += std::string{c, '\0'};
  WriteFile(folder.Path() / "wide.qvopt", wide);
  RecordingOutput owner;
  Variant result;
  const std::u16string path = qvtext::Utf8ToUtf16((folder.Path() / "wide.qvopt").string());
  EXPECT_TRUE(qvcom::Failed(RunUpdateScript(JoinUpdateScripts(StagedScripts()), &result, owner, path, u"/lang")));
  EXPECT_NE(qvtext::Utf16ToUtf8(owner.LastMsgText())
                .find("wide.qvopt is in UTF-16 (little-endian): it is read in UTF-8 only"),
            std::string::npos)
      << qvtext::Utf16ToUtf8(owner.LastMsgText());
  // Detection from the path must give the same name as the refusal shows.
  EXPECT_EQ(WideEncodingOfFile(path), u"UTF-16 (little-endian)");
}
