/*
 * Covers element access, conversion on store and resizing through the public interface. The cases
 * use different lower bounds, element types and numbers of dimensions, because each takes another
 * path through the offset and resize code.
 */
#include "compat/object/safearray.h"

#include <gtest/gtest.h>

namespace {

using namespace qvcom;

TEST(SafeArray, GrowsOneElementAtATimeKeepingValues) {
  auto a = SafeArray::Vector(VT_VARIANT, 1);
  ASSERT_EQ(a->Put(0, Variant(u"first")), S_OK);
  // An ArrayBound is {count, lower}, so this asks for two elements from index 0 and makes 1 the
  // upper bound.
  ASSERT_EQ(a->Redim({2, 0}), S_OK);
  ASSERT_EQ(a->Put(1, Variant(u"second")), S_OK);
  std::int32_t lo = -1, hi = -1;
  EXPECT_EQ(a->LBound(1, &lo), S_OK);
  EXPECT_EQ(a->UBound(1, &hi), S_OK);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 1);
  Variant v;
  EXPECT_EQ(a->Get(0, &v), S_OK);
  EXPECT_EQ(v.StringValue(), u"first");
  EXPECT_EQ(a->Get(2, &v), DISP_E_BADINDEX);
  EXPECT_EQ(a->Get(-1, &v), DISP_E_BADINDEX);
  EXPECT_EQ(a->UBound(2, &hi), DISP_E_BADINDEX);
}

TEST(SafeArray, TypedElementsConvertOnPut) {
  // Two elements with lower bound 1, so the valid indices are 1 and 2.
  auto a = SafeArray::Vector(VT_I4, 2, 1);
  EXPECT_EQ(a->Put(1, Variant(u"12")), S_OK);
  EXPECT_EQ(a->Put(2, Variant(u"twelve")), DISP_E_TYPEMISMATCH);
  Variant v;
  a->Get(1, &v);
  EXPECT_EQ(v.Type(), VT_I4);
  EXPECT_EQ(v.IntegerValue(), 12);
  a->Get(2, &v);
  EXPECT_EQ(v.IntegerValue(), 0);  // new elements start at zero
}

TEST(SafeArray, TwoDimensionsRedimKeepsRows) {
  SafeArray a(VT_VARIANT, {{2, 0}, {2, 0}});
  a.PutElement({0, 0}, Variant(std::int32_t(1)));
  a.PutElement({1, 1}, Variant(std::int32_t(4)));
  // Widens each row from two to three elements. The value at {1, 1} survives only if rows are
  // moved one by one, since its flat position changes.
  ASSERT_EQ(a.Redim({3, 0}), S_OK);
  Variant v;
  a.GetElement({1, 1}, &v);
  EXPECT_EQ(v.IntegerValue(), 4);
  EXPECT_EQ(a.GetElement({1, 2}, &v), S_OK);
  EXPECT_TRUE(v.IsEmpty());
  // Only the last dimension grew; the first still has indices 0 and 1.
  EXPECT_EQ(a.GetElement({2, 0}, &v), DISP_E_BADINDEX);
}

}  // namespace
