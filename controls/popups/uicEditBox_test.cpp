// The edit box without a display: the keystroke filter, cleaning and
// normalising by value type, and the events of a field typed into, pasted
// into and left, on the scripted views.
#include "controls/popups/uicEditBox.h"

#include <gtest/gtest.h>

#include "compat/text/unicode.h"
#include "controls/popups/testing/PopupsTestSupport.h"
#include "controls/popups/uicEditBoxText.h"

namespace {

using qvcom::Bstr;
using Events = IuicEditBoxEvents;
using EventList = std::vector<std::pair<qvcom::DISPID, std::vector<std::int64_t>>>;

std::string Utf8(std::u16string_view text) { return qvtext::Utf16ToUtf8(text); }

TEST(EditBoxTextTest, TheFilterTakesWhatTheTypeAllowsWhereItStands) {
  const struct {
    std::int32_t type;
    const char16_t* text;
    std::size_t start, end;
    char16_t typed;
    bool accepted;
  } cases[] = {
      {1, u"12", 2, 2, u'.', false},   // integers take no point
      {2, u"12", 2, 2, u'.', true},    //
      {2, u"1.2", 3, 3, u'.', false},  // one point only
      {2, u"1.2", 0, 3, u'.', true},   // ... unless it replaces everything
      {4, u"", 0, 0, u'.', true},      //
      {7, u"1", 1, 1, u'.', false},    // other numeric types take no typed point
      {1, u"-5", 0, 0, u'-', false},   // signed already
      {1, u"-5", 0, 2, u'-', true},    // all selected
      {1, u"5", 0, 0, u'-', true},     // at the start
      {1, u"5", 1, 1, u'-', false},    // not at the start
      {2, u"5", 0, 0, u'+', true},     //
      {3, u"5", 0, 0, u'-', false},    // not negative
      {4, u"5", 0, 0, u'-', false},    //
      {2, u"12.5", 0, 4, u'-', true},  // replaces the whole text
      {2, u"1", 1, 1, u',', false},    // the comma is refused
      {3, u"1", 1, 1, u'7', true},     //
      {1, u"12", 2, 2, u'\b', true},   // backspace
      {2, u"1", 1, 1, u'\t', false},   // control characters
      {1, u"1", 1, 1, u'x', false},    //
      {0, u"1", 1, 1, u'x', true},     // free text takes everything
      {0, u"1", 1, 1, u'\x16', true},  //
  };
  for (const auto& c : cases)
    EXPECT_EQ(uicedit::AcceptsTypedChar(c.type, {c.text, c.start, c.end}, c.typed), c.accepted)
        << "type " << c.type << " '" << Utf8(c.text) << "' [" << c.start << "," << c.end << "] "
        << static_cast<int>(c.typed);
}

TEST(EditBoxTextTest, CleaningKeepsWhatTheTypeAllowsAndTheCaretBesideItsCharacters) {
  const struct {
    std::int32_t type;
    const char16_t* text;
    std::size_t caret;
    const char16_t* cleaned;
    std::size_t caretAfter;
    bool changed;
  } cases[] = {
      {2, u"1,5", 3, u"1.5", 3, true},     // the comma becomes the point
      {2, u"1.2.3", 5, u"1.23", 4, true},  // the second point goes
      {1, u"1.5", 2, u"15", 1, true},      // caret after the point moves left
      {1, u"1.5", 1, u"15", 1, true},      // caret before it stays
      {3, u"-7", 2, u"7", 1, true},        // no sign
      {4, u"ab", 1, u"", 0, true},         //
      {1, u"5-", 2, u"5", 1, true},        // a sign only first
      {2, u"+5", 2, u"5", 1, true},        // "+" is not kept
      {2, u"-1.5", 4, u"-1.5", 4, false},  //
      {9, u"-1,5", 4, u"-1.5", 4, true},   // other numeric types keep a point and a minus
      {0, u"a,b", 1, u"a,b", 1, false},    // free text stays
  };
  for (const auto& c : cases) {
    const uicedit::CleanedText out = uicedit::CleanText(c.type, c.text, c.caret);
    EXPECT_EQ(Utf8(out.text), Utf8(c.cleaned)) << Utf8(c.text);
    EXPECT_EQ(out.caret, c.caretAfter) << Utf8(c.text);
    EXPECT_EQ(out.changed, c.changed) << Utf8(c.text);
  }
}

TEST(EditBoxTextTest, NumbersAreNormalised) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"007", u"7"},    {u"-00.500", u"-0.5"}, {u"12.", u"12.0"}, {u"0.000", u"0"},  {u"-", u"0"},
      {u"3.10", u"3.1"}, {u"", u"0"},           {u"100", u"100"},  {u"+012", u"+12"}, {u"00.25", u"0.25"},
  };
  for (const auto& [text, normal] : cases) EXPECT_EQ(Utf8(uicedit::NormaliseNumber(text)), Utf8(normal)) << Utf8(text);
}

class EditBoxTest : public qvtest::PopupsTest {
 protected:
  EditBoxTest()
      : box_(qvcom::MakeObject<uicEditBox>()), events_(Listen(static_cast<IuicEditBox*>(box_.Get()), Events::iid)) {}
  // The host activates the control: the field comes into being.
  qvtest::ScriptedEditField& Activate() {
    void* widget = nullptr;
    EXPECT_EQ(box_->ActivateWidget(&widget), qvcom::S_OK);
    return *views_.field;
  }
  std::u16string Value() {
    Bstr value;
    EXPECT_EQ(box_->GetValue(&value), qvcom::S_OK);
    return value.Str();
  }
  static EventList Fired(std::initializer_list<qvcom::DISPID> ids) {
    EventList out;
    for (qvcom::DISPID id : ids) out.push_back({id, {}});
    return out;
  }

  qvcom::ComPtr<uicEditBox> box_;
  qvcom::ComPtr<qvtest::EventRecorder> events_;
};

TEST_F(EditBoxTest, WithoutAFieldTheValueIsStoredAndReadNormalised) {
  box_->SetValue(Bstr(u"007"));
  EXPECT_EQ(Value(), u"007");  // free text keeps its zeros
  box_->put_ValueType(2);
  EXPECT_EQ(Value(), u"7");
  box_->put_IsDisabled(1);
  std::int32_t disabled = 0, type = 0;
  box_->get_IsDisabled(&disabled);
  box_->get_ValueType(&type);
  EXPECT_EQ(disabled, 1);
  EXPECT_EQ(type, 2);
  EXPECT_TRUE(events_->events.empty());

  // The field, when it comes, shows the stored value and state.
  auto& field = Activate();
  EXPECT_EQ(field.text, u"7");
  EXPECT_FALSE(field.enabled);
  box_->put_IsDisabled(0);
  EXPECT_TRUE(field.enabled);
  EXPECT_EQ(box_->ActivateWidget(nullptr), qvcom::E_POINTER);
  void* again = nullptr;
  EXPECT_EQ(box_->ActivateWidget(&again), qvcom::E_UNEXPECTED);
  EXPECT_EQ(box_->DeactivateWidget(), qvcom::S_OK);
  EXPECT_EQ(views_.field, nullptr);
  EXPECT_EQ(box_->DeactivateWidget(), qvcom::S_FALSE);
}

TEST_F(EditBoxTest, SetValueRaisesAChangeOnlyWhenCleaningChangedTheText) {
  box_->put_ValueType(2);
  auto& field = Activate();
  box_->SetValue(Bstr(u"12.5"));
  EXPECT_EQ(field.text, u"12.5");
  EXPECT_TRUE(events_->events.empty());

  box_->SetValue(Bstr(u"abc"));
  EXPECT_EQ(field.text, u"");
  EXPECT_EQ(Value(), u"0");  // read normalised; the field stays
  EXPECT_EQ(field.text, u"");
  EXPECT_EQ(events_->events, Fired({Events::kOnChange}));
}

TEST_F(EditBoxTest, TypedAndPastedTextIsFilteredAndCleaned) {
  const struct {
    std::int32_t type;
    const char16_t* typed;   // typed into an empty field
    const char16_t* pasted;  // then pasted at the end
    const char16_t* shown;
    std::size_t changes;  // OnChange raised
  } cases[] = {
      {2, u"", u"1,5", u"1.5", 1},     // pasted: cleaned, one change
      {2, u"", u"1.2.3", u"1.23", 1},  //
      {1, u"1.5", u"", u"15", 2},      // the point is refused as a key
      {3, u"-7", u"", u"7", 1},        //
      {3, u"", u"-7", u"7", 1},        //
      {2, u"-1x", u"", u"-1", 2},      //
      {0, u"a,b", u"", u"a,b", 3},     // free text
  };
  for (const auto& c : cases) {
    box_ = qvcom::MakeObject<uicEditBox>();
    events_ = Listen(static_cast<IuicEditBox*>(box_.Get()), Events::iid);
    box_->put_ValueType(c.type);
    auto& field = Activate();
    field.Type(c.typed);
    if (*c.pasted) field.Paste(c.pasted);
    EXPECT_EQ(Utf8(field.text), Utf8(c.shown)) << Utf8(c.typed) << Utf8(c.pasted);
    EXPECT_EQ(events_->Count(Events::kOnChange), c.changes) << Utf8(c.typed) << Utf8(c.pasted);
  }
}

TEST_F(EditBoxTest, ThePastedCommaLeavesThePointAndTheCaretAfterIt) {
  box_->put_ValueType(1);
  auto& field = Activate();
  field.Type(u"15");
  field.Select(1, 1);
  field.Paste(u".");
  EXPECT_EQ(field.text, u"15");
  EXPECT_EQ(field.start, 1u);
  EXPECT_EQ(field.end, 1u);
}

TEST_F(EditBoxTest, LeavingTheFieldNormalisesItAndRaisesLostFocus) {
  box_->put_ValueType(4);
  auto& field = Activate();
  box_->SetValue(Bstr(u"5."));
  field.Focus();
  field.Leave();
  EXPECT_EQ(field.text, u"5.0");
  EXPECT_EQ(events_->events, Fired({Events::kOnSetFocus, Events::kOnLostFocus}));

  // A type changed later applies from the next read, not to the text there.
  box_->put_ValueType(0);
  field.Paste(u"0");
  EXPECT_EQ(Value(), u"5.00");
}

TEST_F(EditBoxTest, DbgTypeTextActsAsTypingAndLeaving) {
  box_->DbgTypeText(Bstr(u"12"));
  EXPECT_EQ(events_->events, Fired({Events::kOnChange, Events::kOnLostFocus}));
  EXPECT_EQ(Value(), u"12");

  events_->events.clear();
  box_->put_ValueType(1);
  auto& field = Activate();
  box_->DbgTypeText(Bstr(u"x3"));
  EXPECT_EQ(field.text, u"3");
  EXPECT_EQ(events_->events, Fired({Events::kOnChange, Events::kOnChange, Events::kOnLostFocus}));
}

TEST_F(EditBoxTest, TheFontIsKeptAsGiven) {
  qvcom::Variant font;
  EXPECT_EQ(box_->get_Font(&font), qvcom::S_OK);
  EXPECT_TRUE(font.IsEmpty());
  box_->put_Font(qvcom::Variant(u"Tahoma"));
  box_->get_Font(&font);
  EXPECT_EQ(font.StringValue(), u"Tahoma");
}

}  // namespace
