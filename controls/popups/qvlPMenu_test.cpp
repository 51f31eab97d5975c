// qvlPopupMenu without a display: item positions, deletion, PopUp's event,
// the test hook's search and its errors, and the owner, on the scripted views.
#include "controls/popups/qvlPMenu.h"

#include <gtest/gtest.h>

#include "compat/text/unicode.h"
#include "controls/popups/testing/PopupsTestSupport.h"

namespace {

using qvcom::Bstr;
using Events = IqvlPopupMenuEvents;

// Gives each test a fresh menu and a recorder listening to its events; views_ and notices_ come
// from the base fixture.
class PopupMenuTest : public qvtest::PopupsTest {
 protected:
  PopupMenuTest()
      : menu_(qvcom::MakeObject<qvlPMenu>()), events_(Listen(static_cast<IqvlPopupMenu*>(menu_.Get()), Events::iid)) {}
  // A fatal assertion leaves only this helper, not the test that called it.
  void Insert(std::int32_t position, std::int32_t id, const char16_t* name) {
    ASSERT_EQ(menu_->InsertItem(position, id, Bstr(name)), qvcom::S_OK);
  }
  // Shows a separator as "-", so that order, ids and kinds compare in one list.
  std::vector<std::pair<std::int32_t, std::u16string>> Items() const {
    std::vector<std::pair<std::int32_t, std::u16string>> out;
    for (const auto& item : menu_->Items()) out.emplace_back(item.id, item.separator ? u"-" : item.text);
    return out;
  }
  // The recording expected after exactly one OnClick with this id.
  std::vector<std::pair<qvcom::DISPID, std::vector<std::int64_t>>> Clicks(std::int64_t id) const {
    return {{Events::kOnClick, {id}}};
  }

  // Declared before events_, whose initialiser already uses it.
  qvcom::ComPtr<qvlPMenu> menu_;
  qvcom::ComPtr<qvtest::EventRecorder> events_;
};

using ItemList = std::vector<std::pair<std::int32_t, std::u16string>>;

TEST_F(PopupMenuTest, ItemsGoBeforeThePositionGivenOrAtTheEnd) {
  Insert(0, 1, u"&Open\tCtrl+O");
  Insert(5, 2, u"Close");     // past the end: appended
  Insert(1, 3, u"-ignored");  // a separator, its text ignored
  Insert(0, 4, u"-");         // a separator first
  Insert(-1, 5, u"Last");     // appended
  Insert(2, 6, u"Middle");
  // The ids go from 1 to 1 2, then 1 3 2, 4 1 3 2, 4 1 3 2 5 and at last 4 1 6 3 2 5.
  EXPECT_EQ(Items(),
            (ItemList{{4, u"-"}, {1, u"&Open\tCtrl+O"}, {6, u"Middle"}, {3, u"-"}, {2, u"Close"}, {5, u"Last"}}));
  for (const auto& item : menu_->Items()) EXPECT_TRUE(item.sensitive);

  menu_->DeleteItem(99);  // no item has it
  menu_->DeleteItem(3);   // separators carry their number
  menu_->DeleteItem(1);
  EXPECT_EQ(Items(), (ItemList{{4, u"-"}, {6, u"Middle"}, {2, u"Close"}, {5, u"Last"}}));
  menu_->Clear();
  EXPECT_TRUE(Items().empty());
}

TEST_F(PopupMenuTest, PopUpFiresTheChoiceBeforeItReturns) {
  Insert(0, 10, u"&Cut");
  Insert(1, 11, u"&Paste");
  menu_->put_ParentHWND(31);
  // The scripted views return this handler's number as the chosen id.
  views_.onMenu = [&](std::span<const qvctl::MenuItemSpec> items) {
    EXPECT_EQ(items.size(), 2u);
    return 11;
  };
  ASSERT_EQ(menu_->PopUp(300, 200), qvcom::S_OK);
  EXPECT_EQ(events_->events, Clicks(11));
  ASSERT_EQ(views_.menus.size(), 1u);
  EXPECT_EQ(views_.menus[0].x, 300);
  EXPECT_EQ(views_.menus[0].y, 200);
  EXPECT_EQ(views_.menus[0].owner, 31u);

  views_.onMenu = nullptr;  // dismissed
  ASSERT_EQ(menu_->PopUp(0, 0), qvcom::S_OK);
  // Still the one event from before: id 0 fires nothing.
  EXPECT_EQ(events_->events.size(), 1u);
}

TEST_F(PopupMenuTest, AnEmptyMenuAndAMenuAskedForWhileShownReturnAtOnce) {
  ASSERT_EQ(menu_->PopUp(1, 1), qvcom::S_OK);
  EXPECT_TRUE(views_.menus.empty());
  Insert(0, 1, u"Item");
  // Asks again from inside the running menu; shown_ makes the inner call return without reaching
  // the views.
  views_.onMenu = [&](std::span<const qvctl::MenuItemSpec>) {
    EXPECT_EQ(menu_->PopUp(2, 2), qvcom::S_OK);
    return 0;
  };
  menu_->PopUp(1, 1);
  EXPECT_EQ(views_.menus.size(), 1u);
  EXPECT_TRUE(events_->events.empty());
}

// Six texts are tried: three fire, and three fail with one notice each. "Twin" matches ids 2 and
// 3, as the access key mark is not part of what the user sees, and 3 is fired.
TEST_F(PopupMenuTest, TheHookFindsItemsByWhatTheUserSees) {
  Insert(0, 1, u"&Open\tCtrl+O");
  Insert(1, 2, u"Twin");
  Insert(2, 0, u"-");
  Insert(3, 3, u"Tw&in");
  const struct {
    const char16_t* text;
    qvcom::HRESULT result;
    std::int64_t fired;  // -1: nothing
  } cases[] = {
      {u"Open", qvcom::S_OK, 1}, {u"&Open", qvtest::kHookFailure, -1}, {u"Open\tCtrl+O", qvtest::kHookFailure, -1},
      {u"Twin", qvcom::S_OK, 3},  // the lower of two
      {u"", qvcom::S_OK, 0},     {u"twin", qvtest::kHookFailure, -1},
  };
  for (const auto& c : cases) {
    // Emptied each round, so that a case sees only its own event.
    events_->events.clear();
    EXPECT_EQ(menu_->DbgCallMenuCommand(Bstr(c.text)), c.result) << qvtext::Utf16ToUtf8(c.text);
    if (c.fired < 0) EXPECT_TRUE(events_->events.empty()) << qvtext::Utf16ToUtf8(c.text);
    else
      EXPECT_EQ(events_->events, Clicks(c.fired)) << qvtext::Utf16ToUtf8(c.text);
  }
  // The search ran in the views' menu, except for the empty text.
  EXPECT_EQ(views_.activated.size(), 5u);
  // No locale link: the placeholder stays in the text.
  ASSERT_EQ(notices_.size(), 3u);
  EXPECT_EQ(notices_[0].first, u"fire_on_error");
  EXPECT_EQ(notices_[0].second, u"Error!\nMenu item '%1' not found.");
  // The code is stored negated: kHookFailed is 199.
  EXPECT_EQ(menu_->Output().GetStoredCode(), -199);
}

// The test hook still works without views, because cntDbgMenuHelper also gets the items
// themselves.
TEST_F(PopupMenuTest, WithoutViewsTheHookSearchesTheItemsAndPopUpFails) {
  qvlpopups::SetViewsForTesting(nullptr);
  Insert(0, 7, u"&Save\tCtrl+S");
  EXPECT_EQ(menu_->DbgCallMenuCommand(Bstr(u"Save")), qvcom::S_OK);
  EXPECT_EQ(menu_->DbgCallMenuCommand(Bstr(u"Load")), qvtest::kHookFailure);
  EXPECT_EQ(events_->events, Clicks(7));
  // The item inserted above matters: an empty menu would return S_OK before the views are asked
  // for.
  EXPECT_EQ(menu_->PopUp(0, 0), qvcom::E_FAIL);
}

// 0 leaves the owner open, 12 takes it and 13 comes too late.
TEST_F(PopupMenuTest, TheFirstNonZeroOwnerStays) {
  std::int32_t owner = -1;
  for (std::int32_t put : {0, 12, 13}) menu_->put_ParentHWND(put);
  menu_->get_ParentHWND(&owner);
  EXPECT_EQ(owner, 12);
}

}  // namespace
