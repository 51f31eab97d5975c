// qvlCommonDialogs without a display: message texts, masks and flags, the
// save checks, the prompts and their hooks, the locale link and the owner,
// on the scripted views.
#include "controls/popups/qvlCommonDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/testing/component_library.h"
#include "compat/testing/temp_folder.h"
#include "compat/text/unicode.h"
#include "controls/popups/testing/PopupsTestSupport.h"
#include "engine/foundation/util/ILocaleManager.h"

namespace {

namespace fs = std::filesystem;
using qvcom::Bstr;
using qvcom::Variant;
using qvlpopups::BoxButtons;
using qvlpopups::BoxIcon;
using qvlpopups::DialogCommand;
using qvtest::ScriptedChooser;
using qvtest::ScriptedPrompt;

// Base fixture: each test gets its own dialogs object, so flags, owner and locale link start
// afresh. The tests steer the views through the callbacks in views_ and read the recorded requests
// back from its lists.
class CommonDialogsTest : public qvtest::PopupsTest {
 protected:
  qvcom::ComPtr<qvlCommonDialogs> dialogs_ = qvcom::MakeObject<qvlCommonDialogs>();
};

TEST_F(CommonDialogsTest, MessageTextsGiveBoxesAndTheAnswerComesBack) {
  // The first code after the text picks the buttons, the second the icon: "b|2|2" gives Yes/No
  // with the information icon, "c|9|4" falls back to OK for the unlisted 9 but keeps the error
  // icon. Empty fields are dropped before the codes are counted, so in "msg||2" the 2 picks the
  // buttons and there is no icon.
  const struct {
    const char16_t* text;
    const char16_t* message;
    BoxButtons buttons;
    BoxIcon icon;
    // What the scripted box returns; ShowMessageDialog must hand this number back unchanged.
    int answer;
  } cases[] = {
      {u"Save changes?|3|3", u"Save changes?", BoxButtons::kYesNoCancel, BoxIcon::kQuestion, 2},
      {u"Done", u"Done", BoxButtons::kOk, BoxIcon::kNone, 1},
      {u"msg||2", u"msg", BoxButtons::kYesNo, BoxIcon::kNone, 6},  // empty fields are skipped
      {u"m|-3|3", u"m", BoxButtons::kOk, BoxIcon::kNone, 1},       // codes adding up to 0
      {u"a|1|1", u"a", BoxButtons::kOk, BoxIcon::kWarning, 1},
      {u"b|2|2", u"b", BoxButtons::kYesNo, BoxIcon::kInformation, 7},
      {u"c|9|4", u"c", BoxButtons::kOk, BoxIcon::kError, 1},
      {u"d|x|y|z", u"d", BoxButtons::kOk, BoxIcon::kNone, 1},  // non-numeric codes count as 0
      {u"|lead|3", u"lead", BoxButtons::kYesNoCancel, BoxIcon::kNone, 6},
      {u"", u"", BoxButtons::kOk, BoxIcon::kNone, 1},
  };
  // Set once before the loop, since the owner belongs to the dialogs object and must show up in
  // each box request.
  dialogs_->put_ParentHWND(42);
  for (const auto& c : cases) {
    views_.onMessageBox = [&](const qvlpopups::MessageBoxRequest&) { return c.answer; };
    std::int32_t answer = 0;
    ASSERT_EQ(dialogs_->ShowMessageDialog(Bstr(c.text), &answer), qvcom::S_OK);
    const qvlpopups::MessageBoxRequest& box = views_.boxes.back();
    const std::string what = qvtext::Utf16ToUtf8(c.text);
    EXPECT_EQ(box.text, c.message) << what;
    EXPECT_EQ(box.buttons, c.buttons) << what;
    EXPECT_EQ(box.icon, c.icon) << what;
    EXPECT_EQ(box.caption, u"Quorvel") << what;
    EXPECT_EQ(box.owner, 42u) << what;
    EXPECT_EQ(answer, c.answer) << what;
  }
}

// The exit question's caption through the real locale manager and a PO file.
class ExitCaptionTest : public CommonDialogsTest {
 protected:
  void SetUp() override {
    // LC_ALL and LC_MESSAGES outrank LANG for message texts, so both are removed to let LANG alone
    // choose German. This comes before the manager is created, so it finds the language already
    // set.
    language_.Set("LC_ALL", nullptr);
    language_.Set("LC_MESSAGES", nullptr);
    language_.Set("LANG", "de_DE.UTF-8");
    ASSERT_TRUE(qvtest::LoadComponent(QV_STAGE_DIR "/sys/ocx/langhub.so"));
    // The component must be loaded first for its class to be found by name. Each step here is an
    // ASSERT because the later ones use locale_.
    ASSERT_EQ(qvcom::CreateInstance(u"langhub.LocaleManager", ILocaleManager::iid, locale_.PutVoid()), qvcom::S_OK);
    ASSERT_EQ(locale_->AddSearchPath(Bstr(u"" QV_TEST_DATA_DIR)), qvcom::S_OK);
    // The cookie stands for the "popups" texts and is handed to LinkLocale together with the
    // manager.
    ASSERT_EQ(locale_->GetLangFileCookie(0, Bstr(u"popups"), &cookie_), qvcom::S_OK);
  }
  // Shows a box with button code 4 and returns the caption it was given. The answer plays no part,
  // and each call adds one more box to views_.boxes.
  std::u16string ExitCaption() {
    std::int32_t answer = 0;
    dialogs_->ShowMessageDialog(Bstr(u"Leave?|4|3"), &answer);
    return views_.boxes.back().caption;
  }
  qvtest::TempUserSettings settings_;
  qvtest::EnvironmentGuard language_;
  qvcom::ComPtr<ILocaleManager> locale_;
  std::int32_t cookie_ = 0;
};

// Asks the same question three times: before a link, with one, and after it is taken away. The
// caption must change both ways, so it is looked up for each box and not kept from the first.
TEST_F(ExitCaptionTest, ButtonCode4IsTheTranslatedExitQuestionUntilUnlinked) {
  EXPECT_EQ(ExitCaption(), u"Quorvel Exit");
  EXPECT_EQ(views_.boxes.back().buttons, BoxButtons::kYesNo);
  EXPECT_EQ(views_.boxes.back().icon, BoxIcon::kQuestion);
  // The manager travels as an IDispatch pointer inside a VARIANT; the cast selects that interface
  // explicitly.
  const Variant link(static_cast<qvcom::IDispatch*>(locale_.Get()));
  // Starts at -1 so that the 0 checked below can only come from LinkLocale writing it.
  std::int32_t result = -1;
  ASSERT_EQ(dialogs_->LinkLocale(&link, cookie_, &result), qvcom::S_OK);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ExitCaption(), u"Quorvel beenden");
  // The link never fails: an empty VARIANT unlinks.
  const Variant empty;
  ASSERT_EQ(dialogs_->LinkLocale(&empty, cookie_, &result), qvcom::S_OK);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ExitCaption(), u"Quorvel Exit");
  // Neither linking, translating nor unlinking may raise a notice.
  EXPECT_TRUE(notices_.empty());
}

TEST_F(CommonDialogsTest, MasksBecomeFiltersAndDefaultExtensions) {
  // A mask is a list of lines, a name followed by its patterns. Letters become pairs such as [cC]
  // so that a case-sensitive glob matches either case, *.* becomes * so that names without a dot
  // match too, and a literal [ is written [[]. Blank lines are skipped, and a last name without a
  // pattern yields no filter.
  const struct {
    const char16_t* mask;
    // Counts from 1, while the request's filterIndex counts from 0: index 2 selects filter 1. Both
    // 0 and the too large 3 select filter 0, but only 0 also takes the first filter's extension; 3
    // gives none.
    int index;
    std::vector<std::pair<std::u16string, std::vector<std::u16string>>> filters;
    // Taken from the first pattern of the chosen pair, after its first two characters whatever
    // they are: "*.cut;*.cl" gives "cut", and "[a]_1.X*" gives "]_1.X*". The pattern *.* gives
    // none.
    const char16_t* defaultExtension;
    int selected;
  } cases[] = {
      {u"CLDATA\n*.cut\nAll files\n*.*\n", 2, {{u"CLDATA", {u"*.[cC][uU][tT]"}}, {u"All files", {u"*"}}}, u"", 1},
      {u"CLDATA\n*.cut\nAll files\n*.*\n", 1, {{u"CLDATA", {u"*.[cC][uU][tT]"}}, {u"All files", {u"*"}}}, u"cut", 0},
      {u"CLDATA\n*.cut\nAll files\n*.*\n", 0, {{u"CLDATA", {u"*.[cC][uU][tT]"}}, {u"All files", {u"*"}}}, u"cut", 0},
      {u"CLDATA\n*.cut\nAll files\n*.*\n", 3, {{u"CLDATA", {u"*.[cC][uU][tT]"}}, {u"All files", {u"*"}}}, u"", 0},
      {u"\n\nToolpaths\n\n*.cut;*.cl\n\nlast without pattern",
       1,
       {{u"Toolpaths", {u"*.[cC][uU][tT]", u"*.[cC][lL]"}}},
       u"cut",
       0},
      {u"Options\n*.qvopt", 1, {{u"Options", {u"*.[qQ][vV][oO][pP][tT]"}}}, u"qvopt", 0},
      {u"Odd\n[a]_1.X*", 1, {{u"Odd", {u"[[][aA]]_1.[xX]*"}}}, u"]_1.X*", 0},
      {u"", 1, {}, u"", 0},
  };
  for (const auto& c : cases) {
    const std::string what = qvtext::Utf16ToUtf8(c.mask) + " #" + std::to_string(c.index);
    // The pairs are parsed here a second time, apart from the dialog, because the request does not
    // show which default extension was derived.
    const std::vector<qvlFileMaskPair> pairs = ParseFileMask(c.mask);
    EXPECT_EQ(DefaultExtensionOf(pairs, c.index), c.defaultExtension) << what;
    Bstr file;
    ASSERT_EQ(dialogs_->ShowOpenFile(Bstr(c.mask), c.index, Bstr(u"/tmp"), Bstr(u"Open"), 0, &file), qvcom::S_OK);
    const qvlpopups::FileDialogRequest& shown = views_.fileDialogs.back();
    // An ASSERT, since the loop below indexes the shown filters by the expected count.
    ASSERT_EQ(shown.filters.size(), c.filters.size()) << what;
    for (std::size_t i = 0; i < c.filters.size(); ++i) {
      EXPECT_EQ(shown.filters[i].name, c.filters[i].first) << what;
      EXPECT_EQ(shown.filters[i].patterns, c.filters[i].second) << what;
    }
    EXPECT_EQ(shown.filterIndex, c.selected) << what;
    EXPECT_EQ(shown.kind, qvlpopups::FileDialogKind::kOpen);
    EXPECT_EQ(shown.title, u"Open");
    EXPECT_EQ(shown.folder, u"/tmp");
    EXPECT_EQ(file, u"");  // cancelled
  }
}

TEST_F(CommonDialogsTest, FlagsStayInForceAndSaveAddsTheReadOnlyRefusal) {
  Bstr file;
  // The flags a new object starts with, in force until a call passes a value other than 0.
  EXPECT_EQ(dialogs_->Flags(), 0x88182Cu);
  dialogs_->ShowOpenFile(Bstr(u""), 1, Bstr(u""), Bstr(u""), 0x1000, &file);
  // A nonzero value replaces the old flags as a whole; nothing of 0x88182C is left.
  EXPECT_EQ(dialogs_->Flags(), 0x1000u);
  dialogs_->ShowOpenFile(Bstr(u""), 1, Bstr(u""), Bstr(u""), 0, &file);
  EXPECT_EQ(dialogs_->Flags(), 0x1000u);
  dialogs_->ShowSaveFile(Bstr(u""), 1, Bstr(u""), Bstr(u""), 0x2, &file);
  // Saving adds 0x8000 to the flags given, so 0x2 is kept as 0x8002. The addition outlasts the
  // call: the next open with 0 still sees it.
  EXPECT_EQ(dialogs_->Flags(), 0x8002u);
  EXPECT_TRUE(views_.fileDialogs.back().confirmOverwrite);  // no hook: the toolkit asks
  dialogs_->ShowOpenFile(Bstr(u""), 1, Bstr(u""), Bstr(u""), 0, &file);
  EXPECT_EQ(dialogs_->Flags(), 0x8002u);
  dialogs_->ShowSaveFile(Bstr(u""), 1, Bstr(u""), Bstr(u""), 0x880022, &file);
  // Both saves carry 0x2, but this value also has the bits 0x880020 that it shares with the
  // starting flags. With them our own check asks about overwriting, so the toolkit must not ask as
  // well.
  EXPECT_FALSE(views_.fileDialogs.back().confirmOverwrite);  // the hook asks instead
  EXPECT_EQ(views_.fileDialogs.back().kind, qvlpopups::FileDialogKind::kSave);
}

// Fixture for saving into a real folder, because the checks depend on which files exist.
class SaveChecksTest : public CommonDialogsTest {
 protected:
  // The names cover the cases to tell apart: a template in capitals, a file with .qvt before its
  // last extension, one without a dot, and one that a default extension can lead to. The folder
  // member is constructed before this body runs.
  SaveChecksTest() {
    for (const char* name : {"A.QVT", "x.qvt.bak", "noext", "part.tap"}) std::ofstream(folder_.Path() / name) << "kept";
  }
  // Gives the full path in UTF-16, the form in which the chooser accepts names and the dialog
  // returns them.
  std::u16string In(const char* name) { return qvtext::Utf8ToUtf16((folder_.Path() / name).string()); }
  // Saves through the chooser, the user accepting `names` in turn.
  std::u16string Save(std::vector<std::u16string> names, std::int32_t flags = 0x88182C,
                      const char16_t* mask = u"Templates\n*.qvt\nNC\n*.tap\n") {
    // The names are captured by value because the callback stays in views_ after this function
    // returns. A refused name makes Accept return false, so the loop offers the next one; if none
    // is accepted, the chooser ends as cancelled and the result is empty.
    views_.onFileDialog = [names](ScriptedChooser& chooser) {
      for (const std::u16string& name : names)
        if (chooser.Accept(name)) return;
    };
    Bstr file;
    EXPECT_EQ(dialogs_->ShowSaveFile(Bstr(mask), 1, Bstr(u""), Bstr(u"Save"), flags, &file), qvcom::S_OK);
    return file.Str();
  }
  qvtest::TempFolder folder_;
};

TEST_F(SaveChecksTest, AnExistingTemplateIsRefusedAndANewOneTaken) {
  // A.QVT exists and matches .qvt in spite of its capitals, so it is refused and the chooser stays
  // open for b.qvt. That file is new and is taken without a second box, hence the count of one.
  EXPECT_EQ(Save({In("A.QVT"), In("b.qvt")}), In("b.qvt"));
  ASSERT_EQ(views_.boxes.size(), 1u);
  EXPECT_EQ(views_.boxes[0].text, u"You cannot overwrite template");
  EXPECT_EQ(views_.boxes[0].caption, u"Quorvel");
  EXPECT_EQ(views_.boxes[0].buttons, BoxButtons::kOk);
  EXPECT_EQ(views_.boxes[0].icon, BoxIcon::kError);
  EXPECT_EQ(views_.boxes[0].owner, 0u);
}

TEST_F(SaveChecksTest, AnotherExistingFileNeedsAYes) {
  // None of these counts as a template: x.qvt.bak ends in .bak, so it is asked about and not
  // refused outright.
  const struct {
    const char* name;
    int answer;
    bool taken;
  } cases[] = {{"x.qvt.bak", qvlpopups::kAnswerNo, false},
               {"x.qvt.bak", qvlpopups::kAnswerYes, true},
               {"noext", qvlpopups::kAnswerNo, false},
               {"part.tap", qvlpopups::kAnswerYes, true}};
  for (const auto& c : cases) {
    // Emptied for each case, so that the count of one below proves exactly one question per save.
    views_.boxes.clear();
    views_.onMessageBox = [&](const qvlpopups::MessageBoxRequest&) { return c.answer; };
    // The mask *.* has no default extension, so "noext" is looked up as typed and not completed to
    // another name.
    EXPECT_EQ(Save({In(c.name)}, 0x88182C, u"All\n*.*\n"), c.taken ? In(c.name) : u"") << c.name;
    ASSERT_EQ(views_.boxes.size(), 1u) << c.name;
    EXPECT_EQ(views_.boxes[0].text, u"File already exists!\nWould you like to overwrite it?");
    EXPECT_EQ(views_.boxes[0].buttons, BoxButtons::kYesNo);
    EXPECT_EQ(views_.boxes[0].icon, BoxIcon::kQuestion);
  }
}

TEST_F(SaveChecksTest, TheDefaultExtensionFollowsTheFilterAndCompletesANameWithoutDot) {
  views_.onFileDialog = [&](ScriptedChooser& chooser) {
    // The call below gives index 1, the template filter. Choosing NC in the open dialog must
    // change the extension, so "part" becomes part.tap.
    chooser.SelectFilter(1);  // NC: *.tap
    chooser.Accept(In("part"));
  };
  views_.onMessageBox = [](const qvlpopups::MessageBoxRequest&) { return qvlpopups::kAnswerYes; };
  Bstr file;
  dialogs_->ShowSaveFile(Bstr(u"Templates\n*.qvt\nNC\n*.tap\n"), 1, Bstr(u""), Bstr(u""), 0x88182C, &file);
  EXPECT_EQ(file.Str(), In("part.tap"));
  EXPECT_EQ(views_.boxes.size(), 1u);  // part.tap exists

  // Without the hook the extension stays that of the index given.
  dialogs_->ShowSaveFile(Bstr(u"Templates\n*.qvt\nNC\n*.tap\n"), 1, Bstr(u""), Bstr(u""), 0x2, &file);
  // The same callback still selects the NC filter, but with flags 0x2 the choice is not followed:
  // the extension comes from index 1, giving part.qvt.
  EXPECT_EQ(file.Str(), In("part.qvt"));
  EXPECT_EQ(views_.boxes.size(), 1u);  // and no question of ours
  // A dot in the folder's name is no extension of the file's.
  fs::create_directory(folder_.Path() / "v1.2");
  // The only dot in this path is in the folder's name. A search for a dot over the whole path
  // would take "plan" as having an extension and leave it incomplete.
  views_.onFileDialog = [&](ScriptedChooser& chooser) { chooser.Accept(In("v1.2/plan")); };
  dialogs_->ShowSaveFile(Bstr(u"NC\n*.tap\nAll\n*.*"), 2, Bstr(u""), Bstr(u""), 0x88182C, &file);
  EXPECT_EQ(file.Str(), In("v1.2/plan"));  // *.* gives none
  // Flags 0 keep those of the save before, 0x88182C with 0x8000 added, so the hook is still on.
  // Index 1 now supplies "tap".
  dialogs_->ShowSaveFile(Bstr(u"NC\n*.tap\nAll\n*.*"), 1, Bstr(u""), Bstr(u""), 0, &file);
  EXPECT_EQ(file.Str(), In("v1.2/plan.tap"));
}

TEST_F(CommonDialogsTest, TheFolderChooserPreselectsTheDefaultAndAnswersTheChoice) {
  dialogs_->put_ParentHWND(7);
  views_.onFileDialog = [](ScriptedChooser& chooser) { chooser.Accept(u"/srv/jobs"); };
  Bstr folder;
  ASSERT_EQ(dialogs_->ShowOpenFolder(Bstr(u"Select output folder"), Bstr(u"/srv"), &folder), qvcom::S_OK);
  EXPECT_EQ(folder, u"/srv/jobs");
  const qvlpopups::FileDialogRequest& shown = views_.fileDialogs.back();
  EXPECT_EQ(shown.kind, qvlpopups::FileDialogKind::kFolder);
  EXPECT_EQ(shown.title, u"Select output folder");
  EXPECT_EQ(shown.folder, u"/srv");
  EXPECT_EQ(shown.owner, 7u);
  // With no callback the chooser ends without a choice. The variable still holds /srv/jobs, so the
  // empty text below shows that cancelling overwrites it.
  views_.onFileDialog = nullptr;
  ASSERT_EQ(dialogs_->ShowOpenFolder(Bstr(u"x"), Bstr(u"/srv"), &folder), qvcom::S_OK);
  EXPECT_EQ(folder, u"");
}

TEST_F(CommonDialogsTest, AChooserAskedForWhileOpenAnswersEmptyAtOnce) {
  // Starts non-empty to show that the nested call writes an empty result and does not just leave
  // the variable alone.
  Bstr inner(u"unchanged");
  views_.onFileDialog = [&](ScriptedChooser& chooser) {
    // Called from within the outer chooser on the same object. It succeeds at once without
    // reaching the views, so only one request is recorded, and the outer chooser can still accept
    // its file.
    EXPECT_EQ(dialogs_->ShowOpenFile(Bstr(u""), 1, Bstr(u""), Bstr(u""), 0, &inner), qvcom::S_OK);
    chooser.Accept(u"/a/b.cut");
  };
  Bstr file;
  dialogs_->ShowOpenFile(Bstr(u""), 1, Bstr(u""), Bstr(u""), 0, &file);
  EXPECT_EQ(file, u"/a/b.cut");
  EXPECT_EQ(inner, u"");
  EXPECT_EQ(views_.fileDialogs.size(), 1u);
}

TEST_F(CommonDialogsTest, AddAsTextsSplitIntoSevenFields) {
  using Fields = std::array<std::u16string, 7>;
  // The first six fields each need a marker after them; the seventh takes all that is left,
  // further markers included. With five markers the sixth field is lost even if text such as
  // "fanuc" stands there, and "only" does not even fill the first.
  const struct {
    const char16_t* texts;
    Fields fields;
  } cases[] = {
      {u"T<!!!>L<!!!>N<!!!>OK<!!!>C<!!!>P<!!!>M", {u"T", u"L", u"N", u"OK", u"C", u"P", u"M"}},
      {u"T<!!!>L<!!!>N<!!!>OK<!!!>C<!!!>", {u"T", u"L", u"N", u"OK", u"C", u"", u""}},  // five markers
      // A missing marker empties its field and those after it.
      {u"T<!!!>L<!!!>N<!!!>OK<!!!>C<!!!>fanuc", {u"T", u"L", u"N", u"OK", u"C", u"", u""}},
      {u"T<!!!>L<!!!>N<!!!>OK<!!!>C", {u"T", u"L", u"N", u"OK", u"", u"", u""}},
      {u"T<!!!>L<!!!>N<!!!>OK<!!!>C<!!!>P<!!!>M<!!!>more", {u"T", u"L", u"N", u"OK", u"C", u"P", u"M<!!!>more"}},
      {u"only", {u"", u"", u"", u"", u"", u"", u""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitAddAsTexts(c.texts), c.fields) << qvtext::Utf16ToUtf8(c.texts);
}

TEST_F(CommonDialogsTest, FormatsAreSortedIgnoringCaseAndThePresetFoundFromTheSecond) {
  // The blank line and the final line break add no entry. "fanuc a" and "Fanuc A" are equal when
  // case is ignored, so they keep the order of the input.
  const std::vector<std::u16string> sorted = SortedFormats(u"mill\n\nLathe\nFanuc B\nfanuc a\nFanuc A\n");
  EXPECT_EQ(sorted, (std::vector<std::u16string>{u"fanuc a", u"Fanuc A", u"Fanuc B", u"Lathe", u"mill"}));
  // The search begins at index 1 and reaches index 0 last. "FANUC" begins entries 0, 1 and 2 and
  // so finds 1; the empty prefix fits any entry and also finds 1.
  const struct {
    const char16_t* prefix;
    int found;
  } cases[] = {{u"FANUC", 1}, {u"fanuc a", 1}, {u"mi", 4}, {u"Lat", 3}, {u"x", -1}, {u"", 1}};
  for (const auto& c : cases) EXPECT_EQ(FindFormat(sorted, c.prefix), c.found) << qvtext::Utf16ToUtf8(c.prefix);
  // With a single entry the search wraps straight to index 0, so that entry can still be found.
  EXPECT_EQ(FindFormat({u"only"}, u"o"), 0);
  EXPECT_EQ(FindFormat({}, u"o"), -1);
}

TEST_F(CommonDialogsTest, TheAddAsPromptAnswersNameMarkerAndFormat) {
  // The sixth field is empty, between two markers in a row, so there is no preset and the user may
  // choose a format.
  const char16_t* texts = u"Add as<!!!>Format<!!!>Name<!!!>&Add<!!!>Cancel<!!!><!!!>Enter a name";
  views_.onPrompt = [](ScriptedPrompt& prompt) {
    prompt.name = u"Job 1";
    // An index into the sorted list: "b\na\nc" is shown as a, b, c, so 2 means "c".
    prompt.selected = 2;
    prompt.Command(DialogCommand::kOk);
  };
  Bstr result;
  ASSERT_EQ(dialogs_->ShowAddAsDialog(Bstr(texts), Bstr(u"b\na\nc"), &result), qvcom::S_OK);
  EXPECT_EQ(result, u"Job 1<!!!>c");
  const qvlpopups::PromptRequest& shown = views_.prompts.back();
  EXPECT_EQ(shown.title, u"Add as");
  EXPECT_EQ(shown.formatLabel, u"Format");
  EXPECT_EQ(shown.nameLabel, u"Name");
  EXPECT_EQ(shown.okCaption, u"&Add");
  EXPECT_EQ(shown.cancelCaption, u"Cancel");
  EXPECT_TRUE(shown.withFormats);
  EXPECT_EQ(shown.formats, (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_EQ(shown.selectedFormat, 0);
  EXPECT_TRUE(shown.formatsEnabled);

  // An empty list gives a result ending in the marker.
  ASSERT_EQ(dialogs_->ShowAddAsDialog(Bstr(texts), Bstr(u""), &result), qvcom::S_OK);
  // The same script still selects index 2, which an empty list does not have; the format part is
  // then empty.
  EXPECT_EQ(result, u"Job 1<!!!>");
}

TEST_F(CommonDialogsTest, APresetFormatIsChosenAndTheListDisabled) {
  // Called while the prompt runs, since the hook acts only then. "LATHE" is tried at 1 and 2 and
  // found at 0, and it replaces the preset although the list is disabled for the user.
  views_.onPrompt = [&](ScriptedPrompt&) { dialogs_->DbgSetFormatAsName(Bstr(u"Part"), Bstr(u"LATHE")); };
  Bstr result;
  dialogs_->ShowAddAsDialog(Bstr(u"T<!!!>L<!!!>N<!!!>OK<!!!>C<!!!>mill<!!!>M"), Bstr(u"Lathe\nmill 3\nmill 5"),
                            &result);
  EXPECT_EQ(views_.prompts.back().selectedFormat, 1);  // from the second entry: "mill 3"
  EXPECT_FALSE(views_.prompts.back().formatsEnabled);
  EXPECT_EQ(result, u"Part<!!!>Lathe");  // the hook finds its format by the same rule

  // A preset without its marker is no preset: the list stays free.
  dialogs_->ShowAddAsDialog(Bstr(u"T<!!!>L<!!!>N<!!!>OK<!!!>C<!!!>mill"), Bstr(u"Lathe\nmill 3\nmill 5"), &result);
  // The free list starts on its first entry, unlike a preset, which is looked for from the second.
  EXPECT_EQ(views_.prompts.back().selectedFormat, 0);
  EXPECT_TRUE(views_.prompts.back().formatsEnabled);
}

TEST_F(CommonDialogsTest, AnEmptyNameShowsThePagesMessageAndKeepsThePromptOpen) {
  int messagesWhileOpen = 0;
  views_.onMessageBox = [&](const qvlpopups::MessageBoxRequest&) {
    // Adds 1 only if exactly one prompt has been recorded when the message appears, so the message
    // must come after the prompt opened and without a second one.
    messagesWhileOpen += views_.prompts.size() == 1;
    return qvlpopups::kAnswerOk;
  };
  views_.onPrompt = [&](ScriptedPrompt& prompt) {
    // Goes the way of an OK with an empty name: the message appears, and control returns here with
    // the prompt still open.
    dialogs_->SetName(Bstr(u""));
    EXPECT_FALSE(prompt.closed);
    // Long enough to reveal a fixed-size buffer; a shortened name would fail the comparison below.
    dialogs_->SetName(Bstr(std::u16string(300, u'n')));
    EXPECT_TRUE(prompt.closed);
  };
  Bstr result;
  ASSERT_EQ(dialogs_->GetName(Bstr(u"Rename"), Bstr(u"New name"), Bstr(u"OK"), Bstr(u"Cancel"), Bstr(u"old"),
                              Bstr(u"The name must not be empty"), &result),
            qvcom::S_OK);
  EXPECT_EQ(result.Str(), std::u16string(300, u'n'));  // read whole
  ASSERT_EQ(views_.boxes.size(), 1u);
  EXPECT_EQ(messagesWhileOpen, 1);
  EXPECT_EQ(views_.boxes[0].text, u"The name must not be empty");
  EXPECT_EQ(views_.boxes[0].caption, u"Quorvel");
  EXPECT_EQ(views_.boxes[0].icon, BoxIcon::kError);
  EXPECT_EQ(views_.boxes[0].owner, 0u);
  EXPECT_EQ(views_.prompts[0].name, u"old");
  EXPECT_FALSE(views_.prompts[0].withFormats);

  views_.onPrompt = [](ScriptedPrompt& prompt) {
    prompt.name = u"typed";
    // Cancelling discards the typed name. The result still holds the 300 letters from before, so
    // it must be cleared.
    prompt.Command(DialogCommand::kCancel);
  };
  dialogs_->GetName(Bstr(u"R"), Bstr(u"N"), Bstr(u"OK"), Bstr(u"C"), Bstr(u"x"), Bstr(u"M"), &result);
  EXPECT_EQ(result, u"");
}

TEST_F(CommonDialogsTest, HooksWithoutAnOpenPromptDoNothing) {
  // A hook called too early is no error: it succeeds, and not even the message for an empty name
  // appears.
  EXPECT_EQ(dialogs_->SetName(Bstr(u"x")), qvcom::S_OK);
  EXPECT_EQ(dialogs_->DbgSetFormatAsName(Bstr(u"x"), Bstr(u"y")), qvcom::S_OK);
  EXPECT_TRUE(views_.boxes.empty());
}

TEST_F(CommonDialogsTest, TheFirstNonZeroOwnerStays) {
  // The first 0 leaves the owner open, 5 is taken, and neither 6 nor the last 0 replaces it.
  for (std::int32_t put : {0, 5, 6, 0}) dialogs_->put_ParentHWND(put);
  EXPECT_EQ(dialogs_->ParentHWND(), 5);
}

// Without the browser host the HTML dialog fails and leaves the result;
// the options text gives the request its size, place and resizing.
TEST_F(CommonDialogsTest, TheHtmlDialogWithoutTheHostFailsAndItsOptionsShapeTheRequest) {
  // Options are separated by semicolons, with a colon or an equals sign before the value, spaces
  // around them, and names and "px" in either case. Unusable values leave the defaults of 400 by
  // 300, centred and not resizable: 30em, abc and a width of 0 are all passed over.
  const struct {
    const char16_t* options;
    std::int32_t width, height;
    // hasLeft and hasTop tell a given position from the zeros reported when there is none. Giving
    // a position does not switch centring off.
    bool center, resizable, hasLeft, hasTop;
    std::int32_t left, top;
  } cases[] = {
      {u"", 400, 300, true, false, false, false, 0, 0},
      {u"dialogWidth:500px;dialogHeight:200", 500, 200, true, false, false, false, 0, 0},
      {u"dialogWidth=320; dialogHeight = 240px ; center:no; resizable:yes", 320, 240, false, true, false, false, 0, 0},
      {u"dialogLeft:10;dialogTop:-20px", 400, 300, true, false, true, true, 10, -20},
      {u"dialogWidth:30em;status:no;dialogHeight:abc;dialogWidth:0", 400, 300, true, false, false, false, 0, 0},
      {u"DIALOGWIDTH:640PX;Center:0;resizable:maybe", 640, 300, false, false, false, false, 0, 0},
  };
  for (const auto& c : cases) {
    // A value of its own, to show that a failing call leaves the caller's result untouched.
    Variant result(std::int32_t{17});
    Variant arguments(u"args");
    // Emptied so that entry 0 is the request of this case.
    views_.htmlDialogs.clear();
    EXPECT_EQ(dialogs_->ShowQVLDialog(7, Bstr(u"page.htm"), &arguments, Bstr(c.options), &result), qvcom::E_FAIL);
    EXPECT_EQ(result.IntegerValue(), 17);
    ASSERT_EQ(views_.htmlDialogs.size(), 1u);
    const qvlpopups::HtmlDialogRequest& r = views_.htmlDialogs[0];
    const std::string what = Bstr(c.options).ToUtf8();
    // The owner comes from the call's first argument; no ParentHWND was put on this object.
    EXPECT_EQ(r.owner, 7u) << what;
    EXPECT_EQ(r.url, u"page.htm") << what;
    EXPECT_EQ(std::make_pair(r.width, r.height), std::make_pair(c.width, c.height)) << what;
    EXPECT_EQ(std::make_pair(r.center, r.resizable), std::make_pair(c.center, c.resizable)) << what;
    EXPECT_EQ(std::make_pair(r.hasLeft, r.hasTop), std::make_pair(c.hasLeft, c.hasTop)) << what;
    EXPECT_EQ(std::make_pair(r.left, r.top), std::make_pair(c.left, c.top)) << what;
  }
}

// A plain TEST without the fixture, because the fixture would supply scripted views.
TEST(CommonDialogsWithoutDisplay, ChoosersFailAsAFailingDialogDoesTheRestWithEFail) {
  qvlpopups::SetViewsForTesting(nullptr);
  auto dialogs = qvcom::MakeObject<qvlCommonDialogs>();
  Bstr text;
  std::int32_t answer = 0;
  // Open and save answer with another error code than the folder chooser and the rest, so a caller
  // should test for failure and not for one code.
  EXPECT_EQ(dialogs->ShowOpenFile(Bstr(u""), 1, Bstr(u""), Bstr(u""), 0, &text), qvcom::DISP_E_EXCEPTION);
  EXPECT_EQ(dialogs->ShowSaveFile(Bstr(u""), 1, Bstr(u""), Bstr(u""), 0, &text), qvcom::DISP_E_EXCEPTION);
  EXPECT_EQ(dialogs->ShowOpenFolder(Bstr(u""), Bstr(u""), &text), qvcom::E_FAIL);
  EXPECT_EQ(dialogs->ShowMessageDialog(Bstr(u"x"), &answer), qvcom::E_FAIL);
  EXPECT_EQ(dialogs->GetName(Bstr(u""), Bstr(u""), Bstr(u""), Bstr(u""), Bstr(u""), Bstr(u""), &text), qvcom::E_FAIL);
  EXPECT_EQ(dialogs->ShowAddAsDialog(Bstr(u""), Bstr(u""), &text), qvcom::E_FAIL);
  // One variable serves all the text calls, so this shows that none of them left text behind on
  // failing.
  EXPECT_EQ(text, u"");
}

}  // namespace
