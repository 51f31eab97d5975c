/*
 * Checks the dispatch objects of nodes and documents through their late-bound properties. The
 * cases cover identity (one object for a node, however it is reached), a document object that
 * outlives a reload, lookup and release from several threads, and the error information a failing
 * member leaves. Load and Text do the common work: parsing a literal and reading a property as a
 * string.
 */
#include "compat/xml/dom_objects.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "compat/object/errorinfo.h"
#include "compat/xml/document_object.h"

namespace {

using namespace qvcom;

qvxml::Document Load(std::u16string_view text) {
  qvxml::Document document;
  EXPECT_TRUE(document.LoadXml(text));
  return document;
}

// A failed read is reported with the property's name, and the test goes on with whatever the value
// then holds.
std::u16string Text(IDispatch* object, std::u16string_view property) {
  Variant value;
  EXPECT_EQ(GetProperty(object, property, &value), S_OK) << Bstr(property).ToUtf8();
  return std::u16string(value.ToBstr().View());
}

// One object per node and per document, as scripts compare them.
TEST(DomObjects, TheSameNodeGivesTheSameObject) {
  const auto document = Load(u"<PROGRAM><PS/><TP/></PROGRAM>");
  EXPECT_FALSE(qvxml::MakeNodeObject(qvxml::Node()));
  const auto tp = qvxml::MakeNodeObject(document.SelectSingleNode(u"/PROGRAM/TP"));
  // Another XPath to the same element must find the object that `tp` still holds.
  EXPECT_EQ(tp, qvxml::MakeNodeObject(document.SelectSingleNode(u"//TP")));
  Variant sibling;
  ASSERT_EQ(GetProperty(qvxml::MakeNodeObject(document.SelectSingleNode(u"//PS")).Get(), u"nextSibling", &sibling),
            S_OK);
  EXPECT_EQ(sibling.DispatchValue(), tp.Get());
  // The document node's object is the document's object.
  const auto document_object = QueryAs<IDispatch>(qvxml::MakeDocumentObject(document).Get());
  EXPECT_EQ(qvxml::MakeNodeObject(document.AsNode()), document_object);
  const auto taken = qvxml::DocumentOf(document_object.Get());
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, document);
}

// The document's object stays the document's across loads.
TEST(DomObjects, TheDocumentObjectFollowsItsDocument) {
  auto document = Load(u"<A/>");
  const auto object = QueryAs<IDispatch>(qvxml::MakeDocumentObject(document).Get());
  Variant root;
  ASSERT_EQ(GetProperty(object.Get(), u"documentElement", &root), S_OK);
  EXPECT_EQ(Text(root.DispatchValue(), u"nodeName"), u"A");
  ASSERT_TRUE(document.LoadXml(u"<B/>"));
  // Compares the interface pointers: the reload has replaced the tree but not the object.
  EXPECT_EQ(qvxml::MakeDocumentObject(document).Get(), QueryAs<qvxml::IDocumentObject>(object.Get()).Get());
  ASSERT_EQ(GetProperty(object.Get(), u"documentElement", &root), S_OK);
  EXPECT_EQ(Text(root.DispatchValue(), u"nodeName"), u"B");
}

// Several threads find and release the objects of the same nodes.
TEST(DomObjects, ObjectsAreFoundAndReleasedOnManyThreads) {
  const auto document = Load(u"<R><a/><b/><c/><d/></R>");
  const qvxml::NodeList nodes = document.SelectNodes(u"/R/*");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        // The reference ends with each pass, so a count can fall to zero in one thread while
        // another looks up the same node. Four threads share four nodes, which makes such meetings
        // frequent.
        const auto object = qvxml::MakeNodeObject(nodes.Item(static_cast<std::size_t>(i) % nodes.Length()));
        EXPECT_EQ(Text(object.Get(), u"baseName").size(), 1u);
      }
    });
  for (auto& thread : threads) thread.join();
}

TEST(DomObjects, AFailingMemberLeavesItsReason) {
  const auto document = Load(u"<R xmlns:dt=\"urn:schemas-microsoft-com:datatypes\"><n dt:dt=\"i4\">x</n></R>");
  const auto n = qvxml::MakeNodeObject(document.SelectSingleNode(u"/R/n"));
  ClearErrorInfo();
  Variant value;
  // The element is declared as i4, an integer, and its text "x" cannot be read as one.
  EXPECT_TRUE(Failed(GetProperty(n.Get(), u"nodeTypedValue", &value)));
  const auto info = TakeErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_FALSE(info->description.IsEmpty());
}

}  // namespace
