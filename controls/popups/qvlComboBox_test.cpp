// The combo box without a display: the item lines and the display order,
// the store's indexes, what the list shows after each member, type-ahead,
// and which actions raise which events, on the scripted views.
#include "controls/popups/qvlComboBox.h"

#include <gtest/gtest.h>

#include "compat/text/unicode.h"
#include "controls/popups/testing/PopupsTestSupport.h"

namespace {

using qvcom::Bstr;
using Events = IqvlComboBoxEvents;

std::string Utf8(std::u16string_view text) { return qvtext::Utf16ToUtf8(text); }

// The store in display order, as "id:name" texts ("*" marks a pinned-first item).
std::vector<std::string> Listing(const qvlComboBoxItemStore& store) {
  std::vector<std::string> out;
  for (const auto& item : store.InDisplayOrder()) {
    // Before the push, the size of out is the index of the current item, so each listing also
    // checks the stored positions against the real order.
    EXPECT_EQ(item->position, static_cast<std::int32_t>(out.size()));
    out.push_back((item->pinned ? "" : "*") + Utf8(item->id) + ":" + Utf8(item->name));
  }
  return out;
}

qvlComboBoxItemStore StoreOf(std::initializer_list<const char16_t*> lines) {
  qvlComboBoxItemStore store;
  for (const char16_t* line : lines) store.AddLine(line);
  return store;
}

TEST(ComboBoxStoreTest, LinesGiveIdAndNameAndTheOrderPinsAmpersandItemsFirst) {
  const struct {
    std::initializer_list<const char16_t*> lines;
    std::vector<std::string> listing;
  } cases[] = {
      {{u"b|Beta", u"a|alpha", u"&c|Gamma"}, {"*c:Gamma", "a:alpha", "b:Beta"}},
      {{u"1|x", u"2|X", u"3|w"}, {"3:w", "1:x", "2:X"}},  // equal names keep their order
      {{u"2|X", u"1|x"}, {"2:X", "1:x"}},                 //
      {{u"|x"}, {"x:"}},                                  // a leading bar is skipped
      {{u"a||b|c"}, {"a:b"}},                             // bars in a row are one
      {{u"plain"}, {"plain:"}},                           // no bar: all ID, no name
      {{u"k|name\r"}, {"k:name\r"}},                      // nothing is trimmed
      {{u"&a&b|n", u"ab|m"}, {"ab:m"}},                   // the same ID replaces
      {{u"z|Z", u"u|_"}, {"u:_", "z:Z"}},                 // letters fold to lower case, past "_"
  };
  for (const auto& c : cases) EXPECT_EQ(Listing(StoreOf(c.lines)), c.listing);
}

// Covers the name index where two items share a name: it holds one item per name, and dropping the
// name does not hand it on to the other item.
TEST(ComboBoxStoreTest, ANameTwoItemsShareIndexesTheFirstUntilEitherGoes) {
  qvlComboBoxItemStore store = StoreOf({u"1|Same", u"2|Same", u"3|Other"});
  EXPECT_EQ(Utf8(store.ByName(u"Same").id), "1");
  store.Rename(u"2", u"Two");
  // Item 1 is still called "Same" and still found by its ID; only the look-up by name has lost it.
  EXPECT_EQ(store.ByName(u"Same").position, -1);  // renaming the second dropped the name
  EXPECT_EQ(Utf8(store.ByName(u"Two").id), "2");
  // "Other" already points to item 3, so item 4 does not take the name over, yet removing item 4
  // erases it.
  store.AddLine(u"4|Other");
  store.Remove(u"4");
  EXPECT_EQ(store.ByName(u"Other").position, -1);  // so does removing either
  EXPECT_EQ(Listing(store), (std::vector<std::string>{"3:Other", "1:Same", "2:Two"}));
  EXPECT_EQ(store.ById(u"nothing").position, -1);
  // Three items are left, so 3 is the first position past the end.
  EXPECT_EQ(store.At(3).position, -1);
  EXPECT_EQ(store.FirstAtOrAfter(u"zz").position, -1);
  // "Other" sorts before "s", while "Same" shares the one letter and is longer, so it is the first
  // name at or after it.
  EXPECT_EQ(Utf8(store.FirstAtOrAfter(u"s").id), "1");
}

// Holds one combo box with a recorder on its events; the base class supplies the scripted views
// that stand in for real windows. A test calls Activate when it needs the list, and may call
// members before that to work without a window.
class ComboBoxTest : public qvtest::PopupsTest {
 protected:
  ComboBoxTest()
      : box_(qvcom::MakeObject<qvlComboBox>()), events_(Listen(static_cast<IqvlComboBox*>(box_.Get()), Events::iid)) {}
  // The host activates the control: the list comes into being.
  qvtest::ScriptedComboField& Activate() {
    void* widget = nullptr;
    // ActivateWidget has to run before views_.combo is dereferenced, as the list comes into being
    // with the activation.
    EXPECT_EQ(box_->ActivateWidget(&widget), qvcom::S_OK);
    return *views_.combo;
  }
  void Items(const char16_t* lines) { box_->AddComboBoxItems(Bstr(lines)); }
  std::string Id() {
    Bstr id;
    box_->get_ComboBoxItemID(&id);
    return id.ToUtf8();
  }
  std::string Name() {
    Bstr name;
    box_->get_ComboBoxItemName(&name);
    return name.ToUtf8();
  }
  std::int32_t Pos() {
    // Starts at -2, a value the tests never expect, so a getter that wrote nothing cannot pass for
    // the answer -1 or 0.
    std::int32_t position = -2;
    box_->get_ComboBoxItemPos(&position);
    return position;
  }
  std::int32_t FindItemPos(const char16_t* id) {
    std::int32_t position = -2;
    box_->FindItemPos(Bstr(id), &position);
    return position;
  }
  // The events raised, as "id text" lines.
  std::vector<std::string> Fired() const {
    std::vector<std::string> out;
    // The recorder's two lists run in parallel. Event 2 with the string "Banana" becomes "2
    // Banana"; an event whose first argument is not a string gives its number alone.
    for (std::size_t i = 0; i < events_->events.size(); ++i) {
      const qvcom::Variant& a = events_->firstArguments[i];
      out.push_back(std::to_string(events_->events[i].first) +
                    (a.Type() == qvcom::VT_BSTR ? " " + a.StringValue().ToUtf8() : ""));
    }
    return out;
  }
  static std::vector<std::string> Shown(const qvtest::ScriptedComboField& list) {
    std::vector<std::string> out;
    for (const auto& e : list.entries) out.push_back(Utf8(e));
    return out;
  }

  // Must stay declared before events_: members are initialised in this order, and the recorder is
  // attached to the box.
  qvcom::ComPtr<qvlComboBox> box_;
  qvcom::ComPtr<qvtest::EventRecorder> events_;
};

TEST_F(ComboBoxTest, BeforeItsWindowItWorksOnTheStoreAndTheWindowShowsItWhenItComes) {
  Items(u"b|Beta\na|alpha\n&c|Gamma\n");
  // The "&" item Gamma takes 0 and alpha 1, which leaves Beta at 2, all answered from the store
  // with no list present.
  EXPECT_EQ(FindItemPos(u"b"), 2);
  box_->put_ComboBoxItemID(Bstr(u"a"));
  std::int32_t value = -2;
  box_->get_ComboLength(&value);
  // Without a list the length is -1, not 0, so a caller can tell "no window yet" from "empty".
  EXPECT_EQ(value, -1);
  box_->get_ComboHWND(&value);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(Pos(), 0);  // no window: the selection counts as 0
  // These three settings are made while there is no list; the checks after Activate show that they
  // were kept and applied to it.
  box_->put_ComboBoxItemPos(1);
  box_->put_Disabled(1);
  box_->put_ComboStyle(1);

  auto& list = Activate();
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"Gamma", "alpha", "Beta"}));
  EXPECT_EQ(list.selected, 1);
  EXPECT_FALSE(list.enabled);
  EXPECT_TRUE(list.editable);
  box_->get_ComboHWND(&value);
  EXPECT_EQ(value, 1);
  box_->get_ComboLength(&value);
  EXPECT_EQ(value, 3);
  // The setters called before the activation have raised nothing: the creation event is the only
  // one recorded.
  ASSERT_EQ(events_->events.size(), 1u);
  EXPECT_EQ(events_->events[0].first, Events::kOnComboCreate);
  EXPECT_EQ(events_->firstArguments[0].Type(), qvcom::VT_BOOL);
  EXPECT_EQ(events_->firstArguments[0].BoolValue(), qvcom::VARIANT_TRUE);
}

TEST_F(ComboBoxTest, GettersOnAnEmptyListAnswerTheDefaultItem) {
  auto& list = Activate();
  // Blank lines make no items. Had they been stored, the look-up of an empty ID below would find
  // one instead of answering -1.
  Items(u"\n\n\n");
  EXPECT_TRUE(list.entries.empty());
  EXPECT_EQ(Id(), "");
  EXPECT_EQ(Name(), "");
  EXPECT_EQ(Pos(), 0);
  EXPECT_EQ(FindItemPos(u""), -1);
  box_->put_ComboBoxItemPos(-1);
  box_->put_ComboBoxItemPos(4);  // past the end: no selection
  EXPECT_EQ(list.selected, -1);
}

TEST_F(ComboBoxTest, SettersSelectWithoutEventsAndGettersReadTheSelection) {
  auto& list = Activate();
  Items(u"b|Beta\na|alpha\n&c|Gamma");
  // Drops the creation event that Activate raised, so that the final check sees only what the
  // setters do.
  events_->Clear();
  box_->put_ComboBoxItemID(Bstr(u"b"));
  EXPECT_EQ(list.selected, 2);
  box_->put_ComboBoxItemName(Bstr(u"alpha"));
  EXPECT_EQ(list.selected, 1);
  box_->put_ComboBoxItemName(Bstr(u"ALPHA"));  // the name index is exact
  box_->put_ComboBoxItemID(Bstr(u"z"));
  // Neither "ALPHA" nor the unknown ID "z" matches, and a setter without a match leaves the
  // selection where it was.
  EXPECT_EQ(list.selected, 1);
  list.selected = 0;  // the user's selection is what the getters read
  EXPECT_EQ(Id(), "c");
  EXPECT_EQ(Name(), "Gamma");
  EXPECT_EQ(Pos(), 0);
  box_->CleanComboBox();
  EXPECT_TRUE(list.entries.empty());
  EXPECT_EQ(Id(), "");
  EXPECT_TRUE(events_->events.empty());
}

TEST_F(ComboBoxTest, AddSingleOfANewIdInsertsItAndOfAKnownOneKeepsListAndStoreAgreeing) {
  auto& list = Activate();
  Items(u"b|Beta\na|alpha\n&c|Gamma");
  box_->put_ComboBoxItemID(Bstr(u"a"));
  box_->AddSingle(Bstr(u"d|Delta"));
  // Delta sorts last, so alpha keeps position 1 and stays selected.
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"Gamma", "alpha", "Beta", "Delta"}));
  EXPECT_EQ(Id(), "a");

  box_->put_ComboBoxItemID(Bstr(u"b"));
  // Replacing Beta by Zeta moves ID b from 2 to 3 and lets Delta slide from 3 to 2. The list has
  // to make the same move, or positions would name different items in the list and the store.
  box_->AddSingle(Bstr(u"b|Zeta"));
  EXPECT_EQ(FindItemPos(u"b"), 3);
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"Gamma", "alpha", "Delta", "Zeta"}));
  EXPECT_EQ(list.selected, 3);  // still on the item it showed
  EXPECT_EQ(Id(), "b");
  // Position 2 must now give Delta's ID, which shows that the list and the store were reordered
  // alike.
  box_->put_ComboBoxItemPos(2);
  EXPECT_EQ(Id(), "d");
}

TEST_F(ComboBoxTest, RemoveSelectsTheEntryBeforeAndRenameMovesTheSelectionWithItsItem) {
  const struct {
    const char16_t* id;
    int selectedBefore;
    int selectedAfter;
    int countAfter;
  } removals[] = {{u"c", 3, 0, 4}, {u"d", 1, 2, 4}, {u"e", 4, 3, 4}, {u"zz", 2, 2, 5}};
  for (const auto& r : removals) {
    // A new box for each row, so that no removal affects the next one.
    box_ = qvcom::MakeObject<qvlComboBox>();
    auto& list = Activate();
    Items(u"a|A\nb|B\nc|&C\n&c|C\nd|D\ne|E");  // C, A, B, D, E: the second c replaced the first
    list.selected = r.selectedBefore;
    box_->Remove(Bstr(r.id));
    EXPECT_EQ(list.selected, r.selectedAfter) << Utf8(r.id);
    EXPECT_EQ(list.Count(), r.countAfter) << Utf8(r.id);
    EXPECT_EQ(FindItemPos(r.id), -1) << Utf8(r.id);
  }

  // This is still the box of the last row, with its five items. The listing below has no D or E,
  // so AddComboBoxItems replaces the contents instead of adding to them.
  auto& list = *views_.combo;
  Items(u"a|A\nb|B\nc|C");
  list.selected = 0;
  // The selected item moves from 0 to 2 when A becomes Z, and the selection has to follow it.
  box_->Rename(Bstr(u"a"), Bstr(u"Z"));
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"B", "C", "Z"}));
  EXPECT_EQ(list.selected, 2);
  EXPECT_EQ(Id(), "a");
  // B becomes D and passes C, but both stay ahead of Z, so the selected item keeps position 2.
  box_->Rename(Bstr(u"b"), Bstr(u"D"));  // not the selected one: the selection stays
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"C", "D", "Z"}));
  EXPECT_EQ(Id(), "a");
}

TEST_F(ComboBoxTest, TypeAheadSelectsTheFirstNameAtOrAfterTheKeysWithoutAnEvent) {
  auto& list = Activate();
  Items(u"1|Gamma\n2|alpha\n3|GAMMA RAY\n4|Beta\n5|Zulu");
  events_->Clear();
  // The order is alpha, Beta, Gamma, GAMMA RAY, Zulu. "GAMMA " with its blank sorts after plain
  // Gamma and so reaches 3. Nothing is at or after "zz", since Zulu sorts before it, so that row
  // keeps the 3 of the row above: the rows depend on their order.
  const struct {
    const char16_t* keys;
    int selected;
  } cases[] = {{u"ga", 2}, {u"b", 1}, {u"GAMMA ", 3}, {u"zz", 3}, {u"a", 0}};
  for (const auto& c : cases) {
    list.Type(c.keys);
    // Keys are gathered until a 500 ms timer runs; the test runs it by hand, so no real time
    // passes.
    EXPECT_EQ(list.timerMs, 500);
    list.TimerRuns();
    EXPECT_EQ(list.selected, c.selected) << Utf8(c.keys);
  }
  list.TimerRuns();  // an empty buffer changes nothing
  EXPECT_EQ(list.selected, 0);
  EXPECT_TRUE(events_->events.empty());

  list.Type(u"\t");
  list.TimerRuns();
  EXPECT_EQ(Fired(), (std::vector<std::string>{"3"}));
}

TEST_F(ComboBoxTest, TypingIntoTheEditFieldSelectsNothingAheadAndReturnKeepsTheText) {
  // Put before the activation, so the list is made with an edit field.
  box_->put_ComboStyle(1);
  auto& list = Activate();
  Items(u"1|Gamma\n2|alpha\n3|Beta\n4|Delta");
  events_->Clear();
  list.typed.clear();
  list.Type(u"ep");
  list.TimerRuns();
  EXPECT_EQ(list.typed, u"ep");
  // Type-ahead would have chosen Gamma, the first name at or after "ep"; in an edit field the
  // typed text must not be replaced by an entry.
  EXPECT_EQ(list.selected, -1);
  list.EndEdit();
  EXPECT_EQ(Fired(), (std::vector<std::string>{"2 ep"}));
  // Ending the edit added "ep" as an item, sorted in between Delta at 2 and Gamma.
  EXPECT_EQ(FindItemPos(u"ep"), 3);
  // Tab in the field is still the page's.
  list.Type(u"\t");
  EXPECT_EQ(Fired(), (std::vector<std::string>{"2 ep", "3"}));
}

TEST_F(ComboBoxTest, APickRaisesOnceAndSetComboBoxItemNameRaisesOnlyWhenAskedAndNotInsideAChange) {
  auto& list = Activate();
  Items(u"a|Apple\nb|Banana\nc|apple");
  events_->Clear();
  // The user's own choice, in contrast to the setters, raises event 2 with the entry's name.
  list.Pick(2);  // Apple, apple, Banana
  EXPECT_EQ(Fired(), (std::vector<std::string>{"2 Banana"}));

  events_->Clear();
  box_->SetComboBoxItemName(Bstr(u"APPLE"), 0);
  EXPECT_EQ(list.selected, 1);  // searched from the second entry: the later "apple"
  EXPECT_EQ(Pos(), 1);
  // The non-zero second argument asks for the event. It carries the text as passed, "banana", not
  // the entry's "Banana".
  box_->SetComboBoxItemName(Bstr(u"banana"), 1);
  EXPECT_EQ(list.selected, 2);
  // No entry has this name, so even with the event asked for nothing is raised and the selection
  // stays.
  box_->SetComboBoxItemName(Bstr(u"cherry"), 1);
  EXPECT_EQ(Fired(), (std::vector<std::string>{"2 banana"}));

  // A handler that selects again raises nothing further.
  events_->Clear();
  // The handler asks for an event while one is being handled. If that were raised too, the handler
  // would call itself again and again; instead the selection moves to Banana and only the event of
  // the pick is recorded.
  events_->onEvent = [&](qvcom::DISPID) { box_->SetComboBoxItemName(Bstr(u"Banana"), 1); };
  list.Pick(0);
  EXPECT_EQ(Fired(), (std::vector<std::string>{"2 Apple"}));
  EXPECT_EQ(list.selected, 2);
}

TEST_F(ComboBoxTest, EndingAnEditAddsANewTextAndRaisesItOnce) {
  box_->put_ComboStyle(1);
  auto& list = Activate();
  Items(u"a|Apple\nb|Banana");
  events_->Clear();
  list.typed.clear();
  list.Type(u"Cherry");
  // Typing alone raises nothing; the change counts only when the edit ends.
  EXPECT_TRUE(events_->events.empty());
  list.EndEdit();
  EXPECT_EQ(Fired(), (std::vector<std::string>{"2 Cherry"}));
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"Apple", "Banana", "Cherry"}));
  // The new item is found under its own text, so the text serves as its ID as well as its name.
  EXPECT_EQ(FindItemPos(u"Cherry"), 2);

  events_->Clear();
  list.typed = u"banana";  // an entry already, ignoring case
  list.EndEdit();
  EXPECT_EQ(Fired(), (std::vector<std::string>{"2 banana"}));
  // "banana" matched Banana, so no fourth entry came, though the event still carries the text as
  // typed.
  EXPECT_EQ(list.Count(), 3);
}

TEST_F(ComboBoxTest, StoredPropertiesComeBackAsPut) {
  // No window is made here: these properties are plain stored values that need no list.
  box_->put_ComboWidth(120);
  box_->put_ComboForbiddenChars(Bstr(u"|&"));
  std::int32_t width = 0;
  Bstr chars;
  box_->get_ComboWidth(&width);
  box_->get_ComboForbiddenChars(&chars);
  EXPECT_EQ(width, 120);
  EXPECT_EQ(chars.ToUtf8(), "|&");
  EXPECT_EQ(box_->DelComboCurSelItem(), qvcom::S_OK);
}

}  // namespace
