// Linking a transformer to the control: what each kind of argument gives,
// what is reported and shown, and which transformer stays linked.
#include "controls/viewport/qvlViewportControl.h"

#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "compat/object/diagnostics.h"
#include "engine/foundation/geometry/testing/MockTrsLink.h"

namespace {

using qvcom::Bstr;
using qvcom::ComPtr;
using qvcom::MakeResult;
using qvcom::Variant;
using ::testing::NiceMock;
using ::testing::Return;

// A dispatch object that is no transformer.
class PlainObject final : public qvcom::DispatchObject<PlainObject, qvcom::IDispatch> {
 public:
  // The table stays empty because only the missing ImxsTrsLink interface matters here: the
  // control's query for it finds nothing.
  static const qvcom::DispatchTable<PlainObject>& DispatchMembers() {
    static const qvcom::DispatchTable<PlainObject> table;
    return table;
  }
};

// The mock keeps the pointer, not a copy of the text, so the version must outlive it; the string
// literals passed here do.
ComPtr<NiceMock<qvtest::MockTrsLink>> Transformer(const char16_t* version) {
  auto link = qvcom::MakeObject<NiceMock<qvtest::MockTrsLink>>();
  ON_CALL(*link, get_Version(::testing::_)).WillByDefault([version](Bstr* out) {
    *out = Bstr(version);
    return qvcom::S_OK;
  });
  return link;
}

// Catches the notices that a call would show, so that a test can compare them. The sink writes
// into this fixture's own list through the captured pointer.
class ControlLinkTest : public ::testing::Test {
 protected:
  ControlLinkTest() {
    previousSink_ = qvcom::SetNoticeSink(
        [this](std::u16string_view caption, std::u16string_view text) { notices.emplace_back(caption, text); });
  }
  // Puts the former sink back before the fixture goes, as the one set above would otherwise point
  // to a dead object.
  ~ControlLinkTest() override { qvcom::SetNoticeSink(previousSink_); }

  // Calls the method as a page would, by name.
  qvcom::HRESULT Link(Variant argument, std::int32_t* result) {
    // Stays without a VT_I4 if the call returns no number; the result is then -99, which cannot
    // pass for the expected 0.
    Variant returned;
    std::vector<Variant> args{std::move(argument)};
    // Drops what an earlier call left, so that the list holds the notices of this call alone.
    notices.clear();
    const qvcom::HRESULT hr =
        qvcom::InvokeByName(control.Get(), u"SetMultiaxisTransformerPtr", qvcom::DISPATCH_METHOD, args, &returned);
    *result = returned.Type() == qvcom::VT_I4 ? static_cast<std::int32_t>(returned.IntegerValue()) : -99;
    return hr;
  }

  ComPtr<qvlViewportControl> control = qvcom::MakeObject<qvlViewportControl>();
  std::vector<std::pair<std::u16string, std::u16string>> notices;

 private:
  qvcom::NoticeSink previousSink_;
};

// The first line of the text comes from the assertion category that the control sets before its
// checks.
constexpr const char16_t* kCannotLink = u"Assertion!\nCan't link Multi-Axis Transformer object to the Core";
constexpr const char16_t* kOtherVersion =
    u"Assertion!\nMulti-Axis Transformer version - '%1' doesn't correspond to the Core version - '%2'";

// Runs each argument against a control that already has a transformer, so that keeping, losing and
// replacing the link can be told apart. The expected results are 0x80040800 plus the message
// number: 68 is 0x44 and 64 is 0x40.
TEST_F(ControlLinkTest, EachKindOfArgumentGivesItsResultTextAndOneNotice) {
  auto linkedBefore = Transformer(u"3, 0");
  auto other = Transformer(u"2, 9");
  auto plain = qvcom::MakeObject<PlainObject>();
  // Which transformer is linked after the call: the earlier one, none, or the one in the argument.
  enum class After { kBefore, kNone, kGiven };
  struct Case {
    const char* what;
    Variant argument;
    std::uint32_t hr;
    const char16_t* text;
    After linkedAfter;
  };
  const Case cases[] = {
      {"a number", Variant(std::int32_t{5}), 0x80040844u, kCannotLink, After::kBefore},
      {"an empty VARIANT", Variant(), 0x80040844u, kCannotLink, After::kBefore},
      {"a dispatch VARIANT without an object", Variant(static_cast<qvcom::IDispatch*>(nullptr)), 0x80040844u,
       kCannotLink, After::kBefore},
      {"an object that is no transformer", Variant(static_cast<qvcom::IDispatch*>(plain.Get())), 0x80040844u,
       kCannotLink, After::kNone},
      {"a transformer of another version", Variant(static_cast<qvcom::IDispatch*>(other.Get())), 0x80040840u,
       kOtherVersion, After::kGiven},
      {"a transformer of the control's version", Variant(static_cast<qvcom::IDispatch*>(Transformer(u"3, 0").Get())), 0,
       nullptr, After::kGiven},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::int32_t ignored = 0;
    // Links the known transformer again before each case, so that no case depends on what the one
    // before it left behind.
    ASSERT_EQ(Link(Variant(static_cast<qvcom::IDispatch*>(linkedBefore.Get())), &ignored), qvcom::S_OK);
    ASSERT_EQ(control->Transformer(), linkedBefore.Get());

    // Starts at -1, so the 0 expected below must have been written by the call, even by one that
    // failed.
    std::int32_t result = -1;
    EXPECT_EQ(Link(c.argument, &result), MakeResult(c.hr));
    EXPECT_EQ(result, 0);
    if (c.text) {
      EXPECT_EQ(control->InfoOutput().LastMsgText(), std::u16string(c.text));
      // Comparing the whole list also catches a second notice, not just a wrong text.
      const std::vector<std::pair<std::u16string, std::u16string>> shown = {{u"fire_on_error", c.text}};
      EXPECT_EQ(notices, shown);
    } else {
      EXPECT_TRUE(notices.empty());
    }
    switch (c.linkedAfter) {
      case After::kBefore: EXPECT_EQ(control->Transformer(), linkedBefore.Get()); break;
      case After::kNone: EXPECT_EQ(control->Transformer(), nullptr); break;
      case After::kGiven:
        // The argument holds an IDispatch pointer; the cast brings it to the interface type that
        // the control returns.
        EXPECT_EQ(control->Transformer(),
                  static_cast<ImxsTrsLink*>(static_cast<qvcom::IDispatch*>(c.argument.DispatchValue())));
        break;
    }
  }
}

TEST_F(ControlLinkTest, ASecondTransformerReleasesTheFirstAndTheControlItsLast) {
  auto first = Transformer(u"3, 0"), second = Transformer(u"3, 0");
  std::int32_t result = 0;
  ASSERT_EQ(Link(Variant(static_cast<qvcom::IDispatch*>(first.Get())), &result), qvcom::S_OK);
  // One reference is the test's own and one the control's; the Variant that carried the argument
  // is gone by now.
  EXPECT_EQ(first->RefCount(), 2u);
  ASSERT_EQ(Link(Variant(static_cast<qvcom::IDispatch*>(second.Get())), &result), qvcom::S_OK);
  EXPECT_EQ(first->RefCount(), 1u);
  EXPECT_EQ(second->RefCount(), 2u);
  // Drops the only reference to the control, whose destruction releases the second transformer.
  control = nullptr;
  EXPECT_EQ(second->RefCount(), 1u);
}

TEST_F(ControlLinkTest, AVariantByReferenceReachesTheTransformer) {
  auto link = Transformer(u"3, 0");
  Variant held(static_cast<qvcom::IDispatch*>(link.Get()));
  std::int32_t result = -1;
  // The argument only refers to the Variant above, so the control has to dereference it before it
  // checks the type; otherwise the call would fail with 68.
  EXPECT_EQ(Link(Variant::ByRef(qvcom::VT_VARIANT, &held), &result), qvcom::S_OK);
  EXPECT_EQ(control->Transformer(), link.Get());
}

TEST_F(ControlLinkTest, WithoutADisplayTheControlGivesNoWidget) {
  // Any value but null will do: it shows that a failed activation clears the output.
  void* widget = reinterpret_cast<void*>(1);
  // The control was made without a window factory, so there is nothing to make a window with.
  EXPECT_EQ(control->ActivateWidget(&widget), qvcom::E_FAIL);
  EXPECT_EQ(widget, nullptr);
  EXPECT_EQ(control->DeactivateWidget(), qvcom::S_FALSE);
}

}  // namespace
