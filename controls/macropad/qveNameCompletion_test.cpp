// Name completion through the control with a stand-in editor: the store,
// SetList, what opens the list, what typing does to it, and what Return writes.
#include <gtest/gtest.h>

#include "compat/object/safearray.h"
#include "compat/text/unicode.h"
#include "controls/macropad/testing/qveFakeEditor.h"

namespace qvemacropad {
namespace {

using testing::ControlFixture;
using Names = std::vector<std::u16string>;

// Turns UTF-16 into a std::string, which the test framework prints readably when a comparison
// fails.
std::string U8(std::u16string_view s) { return qvtext::Utf16ToUtf8(s); }

// Gives a braced list a vector type, since EXPECT_EQ can't take a bare braced list as an argument.
std::vector<NameEntry> Entries(std::initializer_list<NameEntry> entries) { return entries; }

TEST(NameStore, KeepsTypeOrderThenInsertionOrder) {
  qveNameStore store;
  store.Add(u"PARAM", u"B");
  store.Add(u"BLOCK", u"X");
  store.Add(u"PARAM", u"A");
  store.Add(u"PARAM", u"A");
  // BLOCK comes first although it was added second. Within PARAM the names stay as added, B before
  // A, and the duplicate A is kept.
  EXPECT_EQ(store.Entries(), Entries({{u"BLOCK", u"X"}, {u"PARAM", u"B"}, {u"PARAM", u"A"}, {u"PARAM", u"A"}}));
}

TEST(NameStore, DeletingAndRenamingAParameterTakesItsStatesAlong) {
  qveNameStore store;
  store.Add(u"PARAM", u"MODE");
  store.Add(u"PARAM:WRITE", u"MODE");
  store.Add(u"STATE:MODE", u"ON");
  store.Add(u"STATE:MODE", u"OFF");
  store.Add(u"STATE:OTHER", u"X");

  // Each case works on its own copy, so the rename doesn't disturb the contents that the deletion
  // below starts from.
  qveNameStore renamed = store;
  renamed.Rename(u"PARAM:WRITE", u"MODE", u"M2");
  // Only the PARAM:WRITE entry gets the new name and the PARAM entry keeps MODE, yet the states
  // move from STATE:MODE to STATE:M2. The states of OTHER are untouched.
  EXPECT_EQ(renamed.Entries(), Entries({{u"PARAM", u"MODE"},
                                        {u"PARAM:WRITE", u"M2"},
                                        {u"STATE:M2", u"ON"},
                                        {u"STATE:M2", u"OFF"},
                                        {u"STATE:OTHER", u"X"}}));
  // Renaming to the same name must leave entries and their order as they were.
  qveNameStore sameName = store;
  sameName.Rename(u"PARAM", u"MODE", u"MODE");
  EXPECT_EQ(sameName.Entries(), store.Entries());

  // The first entry whose type begins with "PARAM" goes, and with the type exactly PARAM its states.
  store.Delete(u"PARAM", u"MODE");
  // One entry goes, the PARAM one, with both states of MODE; the PARAM:WRITE entry of the same
  // name stays.
  EXPECT_EQ(store.Entries(), Entries({{u"PARAM:WRITE", u"MODE"}, {u"STATE:OTHER", u"X"}}));
  // A name that isn't in the store deletes nothing.
  store.Delete(u"PARAM:WRITE", u"NONE");
  EXPECT_EQ(store.Entries().size(), 2u);
}

// SetList through the dispatch interface, with what a page can hand over.
class SetListTest : public ::testing::Test {
 protected:
  // Goes through the name lookup of the dispatch interface, as a script call would, and hands back
  // the raw result code for the tests to compare.
  qvcom::HRESULT Call(qvcom::Variant argument) {
    std::vector<qvcom::Variant> args{std::move(argument)};
    return qvcom::InvokeByName(fixture_.control.Get(), u"SetList", qvcom::DISPATCH_METHOD, args, nullptr);
  }
  ControlFixture fixture_;
};

// A script array as the host hands it over: an object with a length and members "0", "1", ...
class ScriptArray final : public qvcom::ComObject<qvcom::IDispatch> {
 public:
  ScriptArray(std::vector<qvcom::Variant> items, qvcom::Variant length)
      : items_(std::move(items)), length_(std::move(length)) {}
  // An element's id is its own index and "length" gets 1000, so the two stay apart for arrays of
  // up to 1000 elements.
  qvcom::HRESULT GetIDOfName(std::u16string_view name, qvcom::DISPID* id) override {
    if (name == u"length") return *id = 1000, qvcom::S_OK;
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (name == qvtext::Utf8ToUtf16(std::to_string(i))) return *id = static_cast<qvcom::DISPID>(i), qvcom::S_OK;
    return qvcom::DISP_E_UNKNOWNNAME;
  }
  // The id must be one that GetIDOfName gave out, because it is used directly as an index into the
  // items.
  qvcom::HRESULT Invoke(qvcom::DISPID id, std::uint16_t, std::span<qvcom::Variant>, qvcom::Variant* result,
                        qvcom::ExcepInfo*) override {
    if (id == 1000) {
      // An empty length stands for an object whose "length" has a name but no readable value, a
      // different failure from an unknown name.
      if (length_.IsEmpty()) return qvcom::DISP_E_MEMBERNOTFOUND;
      *result = length_;
    } else {
      *result = items_[static_cast<std::size_t>(id)];
    }
    return qvcom::S_OK;
  }

 private:
  std::vector<qvcom::Variant> items_;
  qvcom::Variant length_;
};

TEST_F(SetListTest, AddsEveryElementWithACarriageReturnToTheStore) {
  auto array = qvcom::SafeArray::Vector(qvcom::VT_VARIANT, 4);
  array->Put(0, qvcom::Variant(u"BLOCK\rTP"));
  array->Put(1, qvcom::Variant(u"PARAM no return"));
  array->Put(2, qvcom::Variant(u"PARAM\rA\rB"));
  array->Put(3, qvcom::Variant(std::int32_t{7}));
  // Elements without a carriage return and elements that aren't text are passed over, and the call
  // still succeeds. The split is at the first return only, so "PARAM\rA\rB" gives type PARAM and
  // name "A\rB".
  EXPECT_EQ(Call(qvcom::Variant::Array(std::move(array))), qvcom::S_OK);
  auto script = qvcom::MakeObject<ScriptArray>(std::vector<qvcom::Variant>{qvcom::Variant(u"BLOCK\rTC")},
                                               qvcom::Variant(std::int32_t{1}));
  EXPECT_EQ(Call(qvcom::Variant(static_cast<qvcom::IDispatch*>(script.Get()))), qvcom::S_OK);
  // TC from the second call follows TP and comes before the PARAM entry: a new list adds to the
  // store and doesn't replace it.
  EXPECT_EQ(fixture_.control->Store().Entries(), Entries({{u"BLOCK", u"TP"}, {u"BLOCK", u"TC"}, {u"PARAM", u"A\rB"}}));
}

TEST_F(SetListTest, AnythingButAOneDimensionalArrayIsATypeMismatch) {
  const auto object = [](qvcom::Variant length) {
    auto o = qvcom::MakeObject<ScriptArray>(std::vector<qvcom::Variant>{}, std::move(length));
    return qvcom::Variant(static_cast<qvcom::IDispatch*>(o.Get()));
  };
  std::vector<std::pair<const char*, qvcom::Variant>> cases;
  // The text would be a valid element, but it is refused when it isn't inside an array.
  cases.emplace_back("a string", qvcom::Variant(u"BLOCK\rTP"));
  cases.emplace_back("a number", qvcom::Variant(std::int32_t{3}));
  cases.emplace_back("nothing", qvcom::Variant());
  cases.emplace_back("an object without length", object(qvcom::Variant()));
  // The length must be a whole number held as a number: 1.5 fails here, and the text "1" fails
  // below without being converted.
  cases.emplace_back("a length that is no whole number", object(qvcom::Variant(1.5)));
  cases.emplace_back("a length that is text", object(qvcom::Variant(u"1")));
  // Two bounds make two dimensions; the element type is the accepted one, so only the shape can be
  // the cause of the refusal.
  cases.emplace_back("two dimensions", qvcom::Variant::Array(std::make_unique<qvcom::SafeArray>(
                                           qvcom::VT_VARIANT, std::vector<qvcom::ArrayBound>{{2, 0}, {2, 0}})));
  for (auto& [what, value] : cases) EXPECT_EQ(Call(value), qvcom::DISP_E_TYPEMISMATCH) << what;
  // A refused argument leaves the store as it was.
  EXPECT_TRUE(fixture_.control->Store().Entries().empty());
}

TEST(StoreMembers, NullStringsAnswerSFalseAndChangeNothing) {
  ControlFixture f;
  const auto call = [&](const char16_t* member, std::vector<qvcom::Variant> args) {
    return qvcom::InvokeByName(f.control.Get(), member, qvcom::DISPATCH_METHOD, args, nullptr);
  };
  EXPECT_EQ(call(u"AddListItem", {qvcom::Variant(u"PARAM"), qvcom::Variant(u"X")}), qvcom::S_OK);
  // S_FALSE is a success code in COM, so a script that passes a null string isn't stopped by an
  // error.
  EXPECT_EQ(call(u"AddListItem", {qvcom::Variant(u"PARAM"), qvcom::Variant::NullString()}), qvcom::S_FALSE);
  EXPECT_EQ(call(u"DelListItem", {qvcom::Variant::NullString(), qvcom::Variant(u"X")}), qvcom::S_FALSE);
  EXPECT_EQ(call(u"RenListItem", {qvcom::Variant(u"PARAM"), qvcom::Variant(u"X"), qvcom::Variant::NullString()}),
            qvcom::S_FALSE);
  EXPECT_EQ(f.control->Store().Entries(), Entries({{u"PARAM", u"X"}}));
  EXPECT_EQ(call(u"Clean", {}), qvcom::S_OK);
  EXPECT_TRUE(f.control->Store().Entries().empty());
}

class CompletionTest : public ::testing::Test {
 protected:
  // The names are added out of alphabetical order on purpose, so that the expected lists also show
  // the sorting: ON and OFF appear as OFF, ON.
  void SetUp() override {
    f.Attach();
    f.control->Store().Add(u"PARAM", u"XA");
    f.control->Store().Add(u"PARAM:WRITE", u"XW");
    f.control->Store().Add(u"PARAM", u"XAB");
    f.control->Store().Add(u"BLOCK", u"TP");
    f.control->Store().Add(u"STATE:MODE", u"ON");
    f.control->Store().Add(u"STATE:MODE", u"OFF");
  }
  // Names left in the fake editor from an earlier opening don't count once the list is hidden.
  Names Shown() const { return f.editor.namesShown ? f.editor.names : Names{}; }
  void CtrlShiftSpace() { testing::Press(*f.control, f.editor, EditorKey::kSpace, {true, true}); }
  void Key(EditorKey key) { testing::Press(*f.control, f.editor, key); }
  ControlFixture f;
};

// Kind 0 is blocks, 1 all parameters, 2 the states of one parameter and 3 the PARAM:WRITE
// parameters. GetParam offers XA, XAB and XW, while SetParam offers only XW.
TEST_F(CompletionTest, TypedTextOpensTheListOfItsKind) {
  struct Case {
    std::u16string_view typed;
    Names shown;
    int kind;
  };
  const Case cases[] = {
      {u"GetParam(\"", {u"XA", u"XAB", u"XW"}, 1},
      {u"SetParam(\"", {u"XW"}, 3},
      {u"PromptParam (  \"", {u"XW"}, 3},
      {u"x = %p(", {u"XA", u"XAB", u"XW"}, 1},
      {u"%b(", {u"TP"}, 0},
      {u"StandardResponse(\"", {u"TP"}, 0},
      {u"SetParam(\"%p(MODE)%\", \"", {u"OFF", u"ON"}, 2},
      {u"SetParam(\"%p(", {u"XW"}, 3},
  };
  for (const auto& c : cases) {
    // A list left open by the previous case would take the next case's characters as its prefix,
    // so it is closed first.
    f.control->HidePopup();
    f.SetScript(u"");
    f.Type(c.typed);
    EXPECT_EQ(Shown(), c.shown) << U8(c.typed);
    // In the last case the quote already opens kind 3 and "%p(" only becomes its prefix, so the
    // kind doesn't turn into 1.
    EXPECT_EQ(f.control->PopupKind(), c.kind) << U8(c.typed);
    // State 1 means opened by typing; opening with Ctrl+Shift+Space gives 2, and a hidden list 0.
    EXPECT_EQ(f.control->PopupState(), 1) << U8(c.typed);
  }
}

TEST_F(CompletionTest, TextThatOpensNothing) {
  // A cut function name, a character between bracket and quote, a parameter without states, and a
  // bracket or quote alone open no list.
  const std::u16string_view typings[] = {u"etParam(\"", u"GetParam(x\"", u"SetParam(\"%p(NONE)%\", \"", u"(", u"\""};
  for (std::u16string_view typed : typings) {
    f.SetScript(u"");
    f.Type(typed);
    EXPECT_FALSE(f.editor.namesShown) << U8(typed);
    EXPECT_EQ(f.editor.text, typed) << U8(typed);  // the characters reached the editor
  }
}

// The '|' in the results marks the caret. Parameters and blocks are wrapped as "%p(" or "%b(",
// name, ")%" and a closing quote; states are written bare with the quote only.
TEST_F(CompletionTest, ReturnWritesTheNameWithItsMarker) {
  struct Case {
    std::u16string_view typed;
    std::u16string_view result;
  };
  const Case cases[] = {
      {u"GetParam(\"\r", u"GetParam(\"%p(XA)%\"|"},
      {u"GetParam(\"XW\r", u"GetParam(\"%p(XW)%\"|"},
      {u"%p(XA\r", u"%p(XA)%\"|"},  // the partial marker is written once
      {u"%b(\r", u"%b(TP)%\"|"},
      {u"SetParam(\"%p(MODE)%\", \"ON\r", u"SetParam(\"%p(MODE)%\", \"ON\"|"},
      {u"GetParam(\"xab\r", u"GetParam(\"%p(XAB)%\"|"},
      {u"GetParam(\"zz\r", u"GetParam(\"%p(XA)%\"|"},
  };
  // What was typed is replaced, not extended: "xab" becomes XAB in the stored spelling. "zz"
  // matches nothing even when shortened to "z", so the first entry, XA, is written.
  for (const auto& c : cases) {
    f.SetScript(u"");
    f.Type(c.typed);
    EXPECT_EQ(U8(f.editor.Marked()), U8(c.result)) << U8(c.typed);
    EXPECT_FALSE(f.editor.namesShown);
    EXPECT_EQ(f.control->PopupState(), 0);
  }
}

TEST_F(CompletionTest, CtrlShiftSpaceTakesTheWordAroundTheCaret) {
  f.SetMarked(u"x = GetParam(\"%p(XA|B)%\");");
  CtrlShiftSpace();
  ASSERT_TRUE(f.editor.namesShown);
  EXPECT_EQ(f.control->PopupState(), 2);
  // The prefix takes in the characters on both sides of the caret, "XA" and "B", so entry 1 is
  // selected and not XA.
  EXPECT_EQ(f.control->NameList().Prefix(), u"XAB");
  EXPECT_EQ(f.editor.selectedName, 1u);  // XA, XAB, XW
  Key(EditorKey::kReturn);
  // Return replaces the whole word with its markers and the quote after it, so neither is doubled
  // and ");" stays behind the caret.
  EXPECT_EQ(U8(f.editor.Marked()), U8(u"x = GetParam(\"%p(XAB)%\"|);"));
  EXPECT_EQ(f.editor.text.find(u"\n"), std::u16string::npos);  // no line break from the Return

  // The second argument of SetParam takes the states of its parameter.
  f.SetMarked(u"SetParam(\"%p(MODE)%\", \"O|\")");
  CtrlShiftSpace();
  EXPECT_EQ(f.control->PopupKind(), 2);
  // "O" fits both states and selects the first, OFF; one step down then reaches ON.
  EXPECT_EQ(f.control->NameList().Prefix(), u"O");
  Key(EditorKey::kDown);
  Key(EditorKey::kReturn);
  EXPECT_EQ(U8(f.editor.Marked()), U8(u"SetParam(\"%p(MODE)%\", \"ON\"|)"));

  // The key itself never reaches the editor, also where nothing matches.
  f.SetMarked(u"plain|");
  // False means the control has used up the key.
  EXPECT_FALSE(f.control->OnKeyDown(EditorKey::kSpace, {true, true}));
  EXPECT_FALSE(f.editor.namesShown);
}

TEST_F(CompletionTest, KeysWhileTheListIsShown) {
  f.SetScript(u"");
  f.Type(u"GetParam(\"");
  ASSERT_TRUE(f.editor.namesShown);
  struct Step {
    EditorKey key;
    bool reachesEditor;
    std::size_t selected;
  };
  // The three names give indices 0 to 2. Right moves like Down, and a page step stops at the end
  // of the list: PageDown from 0 gives 2, PageUp from 2 gives 0. Delete is swallowed without
  // moving the selection.
  const Step steps[] = {
      {EditorKey::kDown, false, 1}, {EditorKey::kRight, false, 2},    {EditorKey::kDown, false, 2},
      {EditorKey::kHome, false, 0}, {EditorKey::kPageDown, false, 2}, {EditorKey::kUp, false, 1},
      {EditorKey::kEnd, false, 2},  {EditorKey::kPageUp, false, 0},   {EditorKey::kDelete, false, 0},
      {EditorKey::kOther, true, 0},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(f.control->OnKeyDown(s.key, {}), s.reachesEditor) << static_cast<int>(s.key);
    EXPECT_EQ(f.editor.selectedName, s.selected) << static_cast<int>(s.key);
    // On release, only the four arrow keys are held back; Home, End, the page keys and Delete go
    // on although their presses didn't.
    EXPECT_EQ(f.control->OnKeyUp(s.key), s.key != EditorKey::kDown && s.key != EditorKey::kRight &&
                                             s.key != EditorKey::kUp && s.key != EditorKey::kLeft);
  }
  // Escape hides the list and still reaches the editor.
  EXPECT_TRUE(f.control->OnKeyDown(EditorKey::kEscape, {}));
  EXPECT_FALSE(f.editor.namesShown);
  EXPECT_EQ(f.control->PopupState(), 0);
  // With the list hidden every key reaches the editor.
  for (EditorKey key : {EditorKey::kDown, EditorKey::kDelete, EditorKey::kReturn})
    EXPECT_TRUE(f.control->OnKeyDown(key, {}));
}

TEST_F(CompletionTest, BackspaceShortensThePrefixThenHidesTheList) {
  f.SetScript(u"");
  f.Type(u"GetParam(\"XW");
  EXPECT_EQ(f.editor.selectedName, 2u);
  EXPECT_TRUE(f.control->OnKeyDown(EditorKey::kBackspace, {}));  // also the editor's
  // Shortening "XW" to "X" moves the selection back to XA, the first entry that begins with it.
  EXPECT_EQ(f.control->NameList().Prefix(), u"X");
  EXPECT_EQ(f.editor.selectedName, 0u);
  // This press empties the prefix and leaves the list open. Only the next one, made with nothing
  // left to remove, closes it.
  f.control->OnKeyDown(EditorKey::kBackspace, {});
  EXPECT_TRUE(f.editor.namesShown);
  f.control->OnKeyDown(EditorKey::kBackspace, {});
  EXPECT_FALSE(f.editor.namesShown);
}

TEST_F(CompletionTest, AClickOrHidePopupClosesTheListAndAStoreChangeShowsAtTheNextOpening) {
  f.SetScript(u"");
  f.Type(u"GetParam(\"");
  f.control->Store().Add(u"PARAM", u"NEW");
  // Open took its own copy of the names, so NEW, added to the store meanwhile, isn't among the
  // three.
  EXPECT_EQ(f.control->NameList().Names().size(), 3u);  // the open list keeps its names
  f.control->OnLeftButton(false);
  f.control->OnLeftButton(true);
  EXPECT_FALSE(f.editor.namesShown);
  EXPECT_EQ(f.control->PopupState(), 0);
  f.Type(u"%b(");
  ASSERT_TRUE(f.editor.namesShown);
  f.control->HidePopup();
  EXPECT_FALSE(f.editor.namesShown);
  EXPECT_EQ(f.control->PopupState(), 0);
  f.Type(u")%");
  f.Type(u"\"");  // closes the string: no list
  f.Type(u"+GetParam(\"");
  // The list is filled again from the store at this opening, and NEW is sorted to the front.
  EXPECT_EQ(Shown(), (Names{u"NEW", u"XA", u"XAB", u"XW"}));
}

TEST_F(CompletionTest, AnEmptyListInsertsNothingAndSwallowsReturn) {
  f.control->Store().Clear();
  f.SetScript(u"");
  f.Type(u"GetParam(\"\r");
  // With no names the list still counts as open, so Return is used up: no name is written and no
  // line break reaches the editor.
  EXPECT_EQ(U8(f.editor.Marked()), U8(u"GetParam(\"|"));
}

TEST_F(CompletionTest, EveryCharacterRaisesOneChange) {
  f.SetScript(u"");
  // A clock that stands still keeps the number of changes independent of how fast the test runs.
  SetScriptControlClock([] { return std::int64_t{0}; });
  // Drops whatever was logged while the control was attached and the script set, so that only the
  // typing is counted.
  f.log->events.clear();
  f.Type(u"GetParam(\"\r");
  // The clock is set through a free function, not on the fixture, so it must be put back or later
  // tests would run with it frozen.
  SetScriptControlClock({});
  // Ten characters reach the editor and one Return inserts; one change on the first key release.
  EXPECT_EQ(f.log->Count(u"change"), 10u + 1u + 1u);
}

}  // namespace
}  // namespace qvemacropad
