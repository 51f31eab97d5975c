#include "engine/foundation/util/utlSmartPtr.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include "engine/foundation/util/utlSafePointer.h"

namespace {

struct Tracked {
  explicit Tracked(int* deaths) : deaths(deaths) {}
  virtual ~Tracked() { ++*deaths; }
  int* deaths;
};

struct Derived : Tracked {
  using Tracked::Tracked;
};

// A second base puts Tracked away from the start of the object.
struct Other {
  virtual ~Other() = default;
  char padding[24] = {};
};
struct Shifted : Other, Tracked {
  using Tracked::Tracked;
};

// Every case holds for an object allocated apart (new) and for one made
// together with its count (Make).
enum class Making { kNew, kMake };

template <class T, class U = T>
utlSmartPtr<T> Made(Making making, int* deaths) {
  return making == Making::kNew ? utlSmartPtr<T>(new U(deaths)) : utlSmartPtr<T>::template Make<U>(deaths);
}

class utlSmartPtrMade : public ::testing::TestWithParam<Making> {};
INSTANTIATE_TEST_SUITE_P(BothWays, utlSmartPtrMade, ::testing::Values(Making::kNew, Making::kMake),
                         [](const auto& info) { return info.param == Making::kNew ? "New" : "Make"; });

TEST_P(utlSmartPtrMade, LastReleaseDeletesOnce) {
  int deaths = 0;
  {
    utlSmartPtr<Tracked> a = Made<Tracked>(GetParam(), &deaths);
    EXPECT_EQ(a.UseCount(), 1);
    {
      utlSmartPtr<Tracked> b(a);
      EXPECT_EQ(a.UseCount(), 2);
    }
    EXPECT_EQ(deaths, 0);
  }
  EXPECT_EQ(deaths, 1);
}

TEST_P(utlSmartPtrMade, AttachNullOnLastReferenceDeletes) {
  int deaths = 0;
  utlSmartPtr<Tracked> a = Made<Tracked>(GetParam(), &deaths);
  a.Attach(nullptr);
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(a.IsNull());
  EXPECT_EQ(a.UseCount(), 0);
}

TEST_P(utlSmartPtrMade, DestroyLeavesOtherHoldersWithCountZero) {
  int deaths = 0;
  utlSmartPtr<Tracked> a = Made<Tracked>(GetParam(), &deaths);
  utlSmartPtr<Tracked> b(a);
  a.Destroy();
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(a.IsNull());
  EXPECT_EQ(b.UseCount(), 0);
  b.Release();  // deletes nothing more, frees nothing twice
  EXPECT_EQ(deaths, 1);
}

TEST_P(utlSmartPtrMade, DeletesThroughTheVirtualDestructorAndConvertsToBase) {
  int deaths = 0;
  {
    utlSmartPtr<Derived> d = Made<Derived>(GetParam(), &deaths);
    utlSmartPtr<Tracked> base(d);
    EXPECT_EQ(base.UseCount(), 2);
    utlSafePointer<Tracked> back(base);
    EXPECT_EQ(back.get(), d.get());
  }
  EXPECT_EQ(deaths, 1);
}

TEST_P(utlSmartPtrMade, AssignmentReleasesThePreviousObject) {
  int deaths = 0;
  utlSmartPtr<Tracked> a = Made<Tracked>(GetParam(), &deaths);
  utlSmartPtr<Tracked> b = Made<Tracked>(GetParam(), &deaths);
  a = b;
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(b.UseCount(), 2);
  a = a;  // self-assignment keeps the object
  EXPECT_EQ(deaths, 1);
}

TEST_P(utlSmartPtrMade, ABaseAwayFromTheObjectsStartEndsTheWholeObject) {
  int deaths = 0;
  utlSmartPtr<Tracked> base = Made<Tracked, Shifted>(GetParam(), &deaths);
  utlSmartPtr<Tracked> other(base);
  base.Release();
  EXPECT_EQ(deaths, 0);
  other.Release();
  EXPECT_EQ(deaths, 1);
}

#if defined(__SANITIZE_ADDRESS__)
// An object made with its count is freed with the count: until then a
// holder that still reads it must be caught as a use after its end.
TEST(utlSmartPtr, AMadeObjectIsPoisonedFromItsEndUntilItsLastHolderLetsGo) {
  int deaths = 0;
  utlSmartPtr<Tracked> a = utlSmartPtr<Tracked>::Make(&deaths);
  utlSmartPtr<Tracked> b(a);
  Tracked* const object = b.get();
  EXPECT_FALSE(__asan_address_is_poisoned(object));
  a.Destroy();
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(__asan_address_is_poisoned(object));
  b.Release();
}
#endif

}  // namespace
