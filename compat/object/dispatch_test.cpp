/*
 * Exercises late-bound calls through a small table-driven object, and also reference counting, the
 * per-thread error record and GUID text. Counter publishes a table of lambdas that act on
 * whichever instance they are given; the tests reach them by name through CallMethod, GetProperty
 * and PutProperty and check both the result code and the Variant that comes back. Each dispatch
 * test makes its own Counter, so counts and names do not carry over from one to another.
 */
#include "compat/object/dispatch.h"

#include <gtest/gtest.h>

#include "compat/object/errorinfo.h"

namespace {

using namespace qvcom;

// A small scriptable object: a counter with a name.
class Counter final : public DispatchObject<Counter, IDispatch> {
 public:
  static const DispatchTable<Counter>& DispatchMembers() {
    // Built by the lambda on the first call and then shared by every Counter. The handlers
    // therefore receive the instance as `self` and capture nothing.
    static const DispatchTable<Counter> table = [] {
      DispatchTable<Counter> t;
      t.Method(u"Add", 1, [](Counter& self, std::span<Variant> args, Variant* result) {
        std::int32_t step = 0;
        // The final 1 is the step used when the argument is absent. A failed conversion returns
        // before value_ is touched, so a bad call leaves the count as it was.
        if (HRESULT hr = ArgInt(args, 0, &step, 1); Failed(hr)) return hr;
        self.value_ += step;
        *result = Variant(self.value_);
        return S_OK;
      });
      t.Get(u"Name", 2, [](Counter& self, std::span<Variant>, Variant* result) {
        *result = Variant(self.name_);
        return S_OK;
      });
      // Shares the name and id of the getter above. The two registrations end up as one member
      // with both property kinds, which the table test below relies on when it expects two members
      // rather than three.
      t.Put(u"Name", 2, [](Counter& self, std::span<Variant> args, Variant*) {
        // The new value is taken from the end of args, so the span must hold at least one entry;
        // with exactly one, the index is 0.
        return ArgString(args, args.size() - 1, &self.name_);
      });
      return t;
    }();
    return table;
  }

 private:
  std::int32_t value_ = 0;
  Bstr name_{u"counter"};
};

TEST(Dispatch, CallsMembersByNameWithoutRegardToCase) {
  auto counter = MakeObject<Counter>();
  Variant result;
  EXPECT_EQ(CallMethod(counter.Get(), u"add", {Variant(std::int32_t(5))}, &result), S_OK);
  EXPECT_EQ(result.IntegerValue(), 5);
  EXPECT_EQ(CallMethod(counter.Get(), u"ADD", {}, &result), S_OK);  // optional argument defaults to 1
  EXPECT_EQ(result.IntegerValue(), 6);
  // A string that is not a number has to surface as the handler's own error, whereas the next call
  // fails earlier, at name lookup.
  EXPECT_EQ(CallMethod(counter.Get(), u"Add", {Variant(u"two")}, &result), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(CallMethod(counter.Get(), u"Remove", {}, &result), DISP_E_UNKNOWNNAME);
}

// What a script engine reads to offer members as globals and to tell
// methods from properties.
TEST(Dispatch, ATableDescribesItsMembersOncePerClass) {
  auto counter = MakeObject<Counter>();
  const TypeInfo* info = nullptr;
  ASSERT_EQ(counter->GetTypeInfo(&info), S_OK);
  ASSERT_TRUE(info);
  ASSERT_EQ(info->members.size(), 2u);
  EXPECT_EQ(info->members[0].name, u"Add");
  EXPECT_EQ(info->members[0].id, 1);
  EXPECT_EQ(info->members[0].kinds, DISPATCH_METHOD);
  EXPECT_EQ(info->members[1].name, u"Name");
  EXPECT_EQ(info->members[1].id, 2);
  EXPECT_EQ(info->members[1].kinds, DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT);
  const TypeInfo* other = nullptr;
  // The second Counter is a temporary that is gone after this statement. Equal pointers show that
  // the description belongs to the class and not to an instance.
  ASSERT_EQ(MakeObject<Counter>()->GetTypeInfo(&other), S_OK);
  EXPECT_EQ(other, info);
}

TEST(Dispatch, PropertiesGetAndPut) {
  auto counter = MakeObject<Counter>();
  Variant name;
  ASSERT_EQ(GetProperty(counter.Get(), u"Name", &name), S_OK);
  EXPECT_EQ(name.StringValue(), u"counter");
  ASSERT_EQ(PutProperty(counter.Get(), u"name", Variant(u"spindle")), S_OK);
  GetProperty(counter.Get(), u"Name", &name);
  EXPECT_EQ(name.StringValue(), u"spindle");
}

// An interface that Counter does not list, so that a query for it must come back empty.
struct IOther : IUnknown {
  static constexpr IID iid = MakeGuid("{11111111-2222-3333-4444-555555555555}");
};

TEST(Dispatch, QueryInterfaceAndReferenceCounts) {
  auto counter = MakeObject<Counter>();
  // The count starts at zero inside ComObject, and the pointer returned by MakeObject adds the
  // first reference.
  EXPECT_EQ(counter->RefCount(), 1u);
  ComPtr<IUnknown> unk = counter.As<IUnknown>();
  EXPECT_EQ(counter->RefCount(), 2u);
  // The pointers made by these two queries are temporaries, so any reference they take is returned
  // before the final count is checked.
  EXPECT_TRUE(unk.As<IDispatch>());
  EXPECT_FALSE(unk.As<IOther>());
  unk.Reset();
  EXPECT_EQ(counter->RefCount(), 1u);
}

TEST(ErrorInfo, BelongsToTheCallingThread) {
  SetErrorInfo(ErrorInfo{Bstr(u"qvlEngine"), Bstr(u"Error!\nbad"), {}, {}, {}, 5});
  // Starts out engaged, so the check below passes only if the other thread really overwrote it
  // with an empty value.
  std::optional<ErrorInfo> seenOnOtherThread = ErrorInfo{};
  std::thread([&] { seenOnOtherThread = PeekErrorInfo(); }).join();
  EXPECT_FALSE(seenOnOtherThread);
  auto taken = TakeErrorInfo();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->description, u"Error!\nbad");
  EXPECT_EQ(taken->helpContext, 5u);
  EXPECT_FALSE(TakeErrorInfo());
}

TEST(Guid, ParsesAndPrintsTheBracedForm) {
  constexpr GUID engine = MakeGuid("{C1C6785A-5031-4A19-9684-A767E1FF5DF5}");
  EXPECT_EQ(engine.ToString(), "{C1C6785A-5031-4A19-9684-A767E1FF5DF5}");
  EXPECT_EQ(GUID::Parse("{c1c6785a-5031-4a19-9684-a767e1ff5df5}"), engine);
  EXPECT_EQ(GUID::Parse("C1C6785A-5031-4A19-9684-A767E1FF5DF5"), engine);
  // One digit short makes 37 characters: the braces are stripped only at 38, and the length test
  // then rejects the text.
  EXPECT_FALSE(GUID::Parse("{C1C6785A-5031-4A19-9684-A767E1FF5DF}"));
  // The length is right here, so it is the check for a dash at offset 8 that refuses the plus
  // sign.
  EXPECT_FALSE(GUID::Parse("{C1C6785A+5031-4A19-9684-A767E1FF5DF5}"));
}

}  // namespace
