/*
 * Checks event lookup against three kinds of object: one with an event table, one that has the
 * interface but reports no events, and one without the interface. The expected codes differ for
 * each, so a caller can tell a wrong name from an object that has no events.
 */
#include "compat/object/event_info.h"

#include <gtest/gtest.h>

namespace {

using namespace qvcom;

constexpr IID kEventsIid = MakeGuid("{1A2B3C4D-0000-4000-8000-00000000E001}");

class Source final : public ComObject<IEventInfo> {
 public:
  HRESULT GetEventInfo(IID* eventInterface, const TypeInfo** members) override {
    // Static because the caller keeps a pointer to it after the call returns. The ids 1 and 7 are
    // not consecutive, so returning a position instead of the stored id would fail the test.
    static const TypeInfo info{{{u"OnClick", 1, DISPATCH_METHOD}, {u"OnChange", 7, DISPATCH_METHOD}}};
    *eventInterface = kEventsIid;
    *members = &info;
    return S_OK;
  }
};

class Silent final : public ComObject<IEventInfo> {
 public:
  // Leaves both outputs alone; FindEventId must pass this code on before it looks at the member
  // pointer.
  HRESULT GetEventInfo(IID*, const TypeInfo**) override { return E_NOTIMPL; }
};

TEST(EventInfo, FindsAnEventByNameWithoutRegardToCase) {
  auto source = MakeObject<Source>();
  struct Case {
    const char16_t* name;
    HRESULT result;
    DISPID id;
  } cases[] = {{u"OnClick", S_OK, 1},
               {u"onchange", S_OK, 7},
               {u"OnClic", DISP_E_UNKNOWNNAME, -1},
               {u"", DISP_E_UNKNOWNNAME, -1}};
  for (const Case& c : cases) {
    IID iid{};
    // No event here has the id -1, so the failing cases also prove that a miss leaves the output
    // untouched.
    DISPID id = -1;
    EXPECT_EQ(FindEventId(source.Get(), c.name, &iid, &id), c.result);
    EXPECT_EQ(id, c.id);
    if (Succeeded(c.result)) {
      EXPECT_EQ(iid, kEventsIid);
    }
  }
}

TEST(EventInfo, AnObjectWithoutEventsHasNoneToFind) {
  IID iid{};
  DISPID id = -1;
  EXPECT_EQ(FindEventId(MakeObject<Silent>().Get(), u"OnClick", &iid, &id), E_NOTIMPL);
  // Implements IDispatch but not IEventInfo, so the query inside FindEventId yields null and the
  // name is never compared.
  struct Plain final : ComObject<IDispatch> {
    HRESULT GetIDOfName(std::u16string_view, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, std::uint16_t, std::span<Variant>, Variant*, ExcepInfo*) override { return E_NOTIMPL; }
  };
  EXPECT_EQ(FindEventId(MakeObject<Plain>().Get(), u"OnClick", &iid, &id), E_NOINTERFACE);
}

}  // namespace
