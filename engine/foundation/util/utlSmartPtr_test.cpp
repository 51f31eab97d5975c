#include "engine/foundation/util/utlSmartPtr.h"

#include <gtest/gtest.h>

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

TEST(utlSmartPtr, LastReleaseDeletesOnce) {
  int deaths = 0;
  {
    utlSmartPtr<Tracked> a(new Tracked(&deaths));
    EXPECT_EQ(a.UseCount(), 1);
    {
      utlSmartPtr<Tracked> b(a);
      EXPECT_EQ(a.UseCount(), 2);
    }
    EXPECT_EQ(deaths, 0);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(utlSmartPtr, AttachNullOnLastReferenceDeletes) {
  int deaths = 0;
  utlSmartPtr<Tracked> a(new Tracked(&deaths));
  a.Attach(nullptr);
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(a.IsNull());
  EXPECT_EQ(a.UseCount(), 0);
}

TEST(utlSmartPtr, DestroyLeavesOtherHoldersWithCountZero) {
  int deaths = 0;
  utlSmartPtr<Tracked> a(new Tracked(&deaths));
  utlSmartPtr<Tracked> b(a);
  a.Destroy();
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(a.IsNull());
  EXPECT_EQ(b.UseCount(), 0);
  b.Release();  // deletes nothing more, frees nothing twice
  EXPECT_EQ(deaths, 1);
}

TEST(utlSmartPtr, DeletesThroughTheVirtualDestructorAndConvertsToBase) {
  int deaths = 0;
  {
    utlSmartPtr<Derived> d(new Derived(&deaths));
    utlSmartPtr<Tracked> base(d);
    EXPECT_EQ(base.UseCount(), 2);
    utlSafePointer<Tracked> back(base);
    EXPECT_EQ(back.get(), d.get());
  }
  EXPECT_EQ(deaths, 1);
}

TEST(utlSmartPtr, AssignmentReleasesThePreviousObject) {
  int deaths = 0;
  utlSmartPtr<Tracked> a(new Tracked(&deaths));
  utlSmartPtr<Tracked> b(new Tracked(&deaths));
  a = b;
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(b.UseCount(), 2);
  a = a;  // self-assignment keeps the object
  EXPECT_EQ(deaths, 1);
}

}  // namespace
