/*
 * Checks schema loading and document validation against fixture files and short inline documents.
 * Most tests get a compiled schema from one helper, then load documents and compare the outcome,
 * line and reason that Validate reports. The load failures are taken at separate stages: a file
 * that cannot be opened, well-formed XML that is no schema, and text that does not parse.
 */
#include <gtest/gtest.h>

#include "compat/xml/document.h"
#include "compat/xml/schema.h"
#include "compat/xml/test_support.h"

namespace {

using namespace qvxml;
using qvxmltest::Fixture;
using qvxmltest::U8;

// Uses EXPECT because ASSERT needs a function returning void; after a failed load the caller still
// gets a validator, one that rejects every document.
SchemaValidator MachineSchema() {
  SchemaValidator schema;
  EXPECT_TRUE(schema.LoadFile(Fixture("machine.xsd"))) << U8(schema.LoadError().reason);
  return schema;
}

TEST(XmlSchema, ValidDocumentPasses) {
  const SchemaValidator schema = MachineSchema();
  Document doc;
  ASSERT_TRUE(doc.LoadFile(Fixture("machine_valid.xml")));
  ParseError error;
  // A stale code is planted so that the check below proves Validate clears the caller's error on
  // success.
  error.code = 99;
  EXPECT_TRUE(schema.Validate(doc, &error));
  EXPECT_FALSE(error.IsError());
}

TEST(XmlSchema, InvalidDocumentsFailWithLineAndReason) {
  const SchemaValidator schema = MachineSchema();
  struct Case {
    const char* what;
    const char16_t* text;
    long line;
    const char* reason;
  };
  const Case cases[] = {
      {"missing required attribute", u"<machine name='M'>\n  <axis name='X'/>\n  <axis min='1'/>\n</machine>", 3,
       "The attribute 'name' is required but missing"},
      {"value of the wrong type", u"<machine name='M'>\n\n  <axis name='X' min='low'/>\n</machine>", 3,
       "'low' is not a valid value of the atomic type 'xs:double'"},
      {"unexpected element", u"<machine name='M'>\n  <axis name='X'/>\n  <spindle/>\n</machine>", 3,
       "This element is not expected"},
      {"missing child", u"<machine name='M'>\n</machine>", 1, "Missing child element(s)"},
      {"wrong root", u"<lathe/>", 1, "No matching global declaration available for the validation root"},
  };
  for (const auto& c : cases) {
    Document doc;
    // The texts are all well-formed, so a failure further down comes from the schema and not from
    // parsing.
    ASSERT_TRUE(doc.LoadXml(c.text)) << c.what;
    ParseError error;
    EXPECT_FALSE(schema.Validate(doc, &error)) << c.what;
    EXPECT_TRUE(error.IsError()) << c.what;
    EXPECT_EQ(error.line, c.line) << c.what << ": " << U8(error.reason);
    // Only a fragment is compared, as libxml2's full message also names the element concerned.
    EXPECT_NE(U8(error.reason).find(c.reason), std::string::npos) << c.what << ": " << U8(error.reason);
  }
  // The fixture file fails on its fourth line.
  Document doc;
  ASSERT_TRUE(doc.LoadFile(Fixture("machine_invalid.xml")));
  ParseError error;
  EXPECT_FALSE(schema.Validate(doc, &error));
  EXPECT_EQ(error.line, 4);
  EXPECT_NE(U8(error.reason).find("'name' is required"), std::string::npos) << U8(error.reason);
  // An empty document is not valid.
  EXPECT_FALSE(schema.Validate(Document(), &error));
  EXPECT_TRUE(error.IsError());
}

TEST(XmlSchema, SchemaThatCannotLoad) {
  SchemaValidator missing;
  EXPECT_FALSE(missing.LoadFile(Fixture("no_such.xsd")));
  EXPECT_FALSE(missing.IsLoaded());
  EXPECT_NE(U8(missing.LoadError().reason).find("Cannot open the file"), std::string::npos);
  Document doc;
  ParseError error;
  // The document is empty too, but Validate checks for a schema first, which decides the reason
  // expected here.
  EXPECT_FALSE(missing.Validate(doc, &error));
  EXPECT_EQ(U8(error.reason), "No schema is loaded");

  SchemaValidator not_a_schema;
  // This file parses as XML, so the load gets past the document stage and fails when the schema is
  // compiled.
  EXPECT_FALSE(not_a_schema.LoadFile(Fixture("machine_valid.xml")));
  EXPECT_TRUE(not_a_schema.LoadError().IsError());
  EXPECT_FALSE(U8(not_a_schema.LoadError().reason).empty());

  SchemaValidator malformed;
  EXPECT_FALSE(malformed.LoadFile(Fixture("bad_tag.xml")));
  // Here parsing itself fails, and the line is the one LoadFile copied from the source document's
  // parse error.
  EXPECT_EQ(malformed.LoadError().line, 4);
}

TEST(XmlSchema, AValidatorIsReusable) {
  const SchemaValidator schema = MachineSchema();
  Document good, bad;
  ASSERT_TRUE(good.LoadFile(Fixture("machine_valid.xml")));
  ASSERT_TRUE(bad.LoadFile(Fixture("machine_invalid.xml")));
  // Alternating the two documents shows that a failed validation leaves nothing behind that
  // changes the next result.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(schema.Validate(good));
    EXPECT_FALSE(schema.Validate(bad));
  }
}

}  // namespace
