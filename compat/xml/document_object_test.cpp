/*
 * Checks that a document wrapped as an object comes back as a handle to the same tree, and that
 * null or an unrelated object yields no document.
 */
#include "compat/xml/document_object.h"

#include <gtest/gtest.h>

namespace {

TEST(DocumentObject, HandsOutTheSameTree) {
  qvxml::Document document;
  ASSERT_TRUE(document.LoadXml(u"<PROGRAM/>"));
  const auto object = qvxml::MakeDocumentObject(document);
  ASSERT_TRUE(object);
  auto taken = qvxml::DocumentOf(object.Get());
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, document);
  // Both designate one tree: a change through one shows through the other.
  taken->DocumentElement().AppendChild(taken->CreateElement(u"PS"));
  EXPECT_EQ(document.Xml(), taken->Xml());
  // Equal texts alone would also result if nothing had been appended, so the new element is looked
  // for.
  EXPECT_NE(document.Xml().Str().find(u"<PS/>"), std::u16string::npos);
}

TEST(DocumentObject, AnyOtherObjectHasNoDocument) {
  EXPECT_FALSE(qvxml::DocumentOf(nullptr));
  struct Other final : qvcom::ComObject<qvcom::IUnknown> {};
  const auto other = qvcom::MakeObject<Other>();
  EXPECT_FALSE(qvxml::DocumentOf(other.Get()));
}

}  // namespace
