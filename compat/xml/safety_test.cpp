// A hostile file must not make the layer read other files, reach the
// network or expand entities.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "compat/xml/document.h"
#include "compat/xml/sax.h"
#include "compat/xml/schema.h"
#include "compat/xml/test_support.h"

namespace {

using namespace qvxml;
using qvxmltest::Fixture;
using qvxmltest::U16;
using qvxmltest::U8;

// Collects everything a SAX parse reports as text.
class AllText : public SaxHandler {
 public:
  SaxAction StartElement(const SaxName&, const SaxAttributes& attributes) override {
    // Attribute values go into the same string as character data, so one search of text shows a
    // leak whichever way it came.
    for (const auto& a : attributes) text += U8(a.value);
    return SaxAction::kContinue;
  }
  SaxAction Characters(std::u16string_view t) override {
    text += U8(t);
    return SaxAction::kContinue;
  }
  std::string text;
};

TEST(XmlSafety, ExternalEntityToALocalFileIsNotLoaded) {
  Document doc;
  EXPECT_FALSE(doc.LoadFile(Fixture("xxe_file.xml")));
  EXPECT_EQ(doc.LastParseError().line, 3);
  EXPECT_NE(U8(doc.LastParseError().reason).find("Entity declarations are not allowed (entity 'secret')"),
            std::string::npos)
      << U8(doc.LastParseError().reason);
  // The refused document is searched too, because a failed load alone would not show that the
  // file's content stayed out of the tree.
  EXPECT_EQ(U8(doc.Xml()).find("TOP-SECRET"), std::string::npos);

  AllText text;
  SaxReader reader;
  // The streaming reader refuses entities in callbacks of its own, so the result for Document
  // proves nothing for it.
  const SaxResult result = reader.ParseFile(Fixture("xxe_file.xml"), text);
  EXPECT_EQ(result.status, SaxStatus::kFailed);
  EXPECT_EQ(result.error.line, 3);
  EXPECT_EQ(text.text.find("TOP-SECRET"), std::string::npos);
}

TEST(XmlSafety, EntityDeclarationsOfAnyKindAreRefused) {
  const std::string secret = std::string(QV_TEST_DATA_DIR) + "/secret.txt";
  // The cases are an external general entity, an external parameter entity used inside the DTD, an
  // internal entity and an unparsed one with NDATA. The last is not referenced at all, so the
  // declaration alone must be enough for the refusal.
  const std::u16string cases[] = {
      U16("<!DOCTYPE r [<!ENTITY s SYSTEM \"file://" + secret + "\">]><r>&s;</r>"),
      U16("<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + secret + "\"> %p;]><r/>"),
      u"<!DOCTYPE r [<!ENTITY a \"internal\">]><r>&a;</r>",
      u"<!DOCTYPE r [<!ENTITY u SYSTEM \"x\" NDATA gif><!NOTATION gif SYSTEM \"g\">]><r/>",
  };
  for (const auto& text : cases) {
    Document doc;
    EXPECT_FALSE(doc.LoadXml(text)) << U8(text);
    EXPECT_NE(U8(doc.LastParseError().reason).find("Entity declarations are not allowed"), std::string::npos)
        << U8(doc.LastParseError().reason);
    AllText all;
    SaxReader reader;
    EXPECT_EQ(reader.ParseXml(text, all).status, SaxStatus::kFailed) << U8(text);
    EXPECT_EQ(all.text.find("TOP-SECRET"), std::string::npos);
    EXPECT_EQ(all.text.find("internal"), std::string::npos);
  }
}

TEST(XmlSafety, EntityExpansionBombIsRefusedAtOnce) {
  std::u16string bomb = u"<!DOCTYPE lolz [<!ENTITY lol \"lol\">";
  // Each level names the one below it ten times: lol1 stands for 10 copies of "lol", lol2 for 100
  // and lol12 for 10^12, which would be 3 * 10^12 characters if expanded.
  for (int i = 1; i <= 12; ++i) {
    bomb += u"<!ENTITY lol" + U16(std::to_string(i)) + u" \"";
    for (int k = 0; k < 10; ++k) bomb += u"&lol" + (i == 1 ? std::u16string() : U16(std::to_string(i - 1))) + u";";
    bomb += u"\">";
  }
  bomb += u"]><lolz>&lol12;</lolz>";
  const auto start = std::chrono::steady_clock::now();
  Document doc;
  EXPECT_FALSE(doc.LoadXml(bomb));
  AllText text;
  SaxReader reader;
  EXPECT_EQ(reader.ParseXml(bomb, text).status, SaxStatus::kFailed);
  // One limit covers both parses. It is generous for a refusal at the first declaration, while a
  // real expansion would run far past it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(text.text.empty());
}

TEST(XmlSafety, ExternalDtdIsNotLoaded) {
  // The DTD beside the file would give PROGRAM a default "units" attribute.
  Document doc;
  ASSERT_TRUE(doc.LoadFile(Fixture("external_dtd.xml"))) << U8(doc.LastParseError().reason);
  EXPECT_EQ(doc.DocumentElement().GetAttribute(u"name"), u"P");
  EXPECT_FALSE(doc.DocumentElement().HasAttribute(u"units"));
  class Units : public SaxHandler {
   public:
    SaxAction StartElement(const SaxName&, const SaxAttributes& attributes) override {
      has_units = attributes.Has(u"units");
      return SaxAction::kContinue;
    }
    // Starts as true so that the check after the parse fails if StartElement is never called.
    bool has_units = true;
  } units;
  SaxReader reader;
  ASSERT_EQ(reader.ParseFile(Fixture("external_dtd.xml"), units).status, SaxStatus::kCompleted);
  EXPECT_FALSE(units.has_units);
  // An entity that only the external DTD declares stays undefined.
  const std::u16string text =
      u"<!DOCTYPE PROGRAM SYSTEM \"" + Fixture("defaults.dtd") + u"\"><PROGRAM>&leaked;</PROGRAM>";
  Document leaked;
  // Whether this load succeeds does not matter here; what counts is that the DTD's replacement
  // text is absent from the tree.
  leaked.LoadXml(text);
  EXPECT_EQ(U8(leaked.Xml()).find("FROM-DTD"), std::string::npos);
}

TEST(XmlSafety, XIncludeIsNotProcessed) {
  const std::u16string text = u"<r xmlns:xi='http://www.w3.org/2001/XInclude'><xi:include href='" +
                              Fixture("secret.txt") + u"' parse='text'/></r>";
  Document doc;
  ASSERT_TRUE(doc.LoadXml(text));
  // The include element stays an ordinary empty element. Had it been processed, the content of
  // secret.txt would be the root's text.
  EXPECT_EQ(doc.DocumentElement().Text(), u"");
}

// A listening socket on the loopback address: a reference to it must never
// make the layer connect.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below, so parallel
    // test runs do not collide.
    address.sin_port = 0;
    // On a failure port_ keeps its 0, which Ready reports; a descriptor that was opened is still
    // closed by the destructor.
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 8) != 0)
      return;
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~Listener() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Ready() const { return port_ != 0; }
  std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // A connection waiting to be accepted makes a listening socket readable, and the kernel
  // completes it without a call to accept. The 50 ms wait gives a late one time to show up.
  bool WasContacted() const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 50) > 0;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(XmlSafety, NetworkReferencesAreNotFollowed) {
  Listener listener;
  if (!listener.Ready()) GTEST_SKIP() << "no loopback socket";
  const std::u16string dtd = U16("<!DOCTYPE r SYSTEM \"" + listener.Url("/x.dtd") + "\"><r a='1'/>");
  Document doc;
  EXPECT_TRUE(doc.LoadXml(dtd)) << U8(doc.LastParseError().reason);
  AllText text;
  SaxReader reader;
  EXPECT_EQ(reader.ParseXml(dtd, text).status, SaxStatus::kCompleted);
  Document entity;
  EXPECT_FALSE(entity.LoadXml(U16("<!DOCTYPE r [<!ENTITY e SYSTEM \"" + listener.Url("/e") + "\">]><r>&e;</r>")));

  // A schema that imports from the network.
  const auto xsd = std::filesystem::temp_directory_path() / "qv_xml_safety_import.xsd";
  {
    // The inner block closes the stream, so the whole schema is on disk before LoadFile opens it.
    std::ofstream out(xsd);
    out << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
           "<xs:import namespace='urn:remote' schemaLocation='"
        << listener.Url("/remote.xsd")
        << "'/>"
           "<xs:include schemaLocation='"
        << listener.Url("/included.xsd")
        << "'/>"
           "<xs:element name='r'/></xs:schema>";
  }
  SchemaValidator schema;
  // The result is ignored: whether a schema without its imported parts is accepted is not the
  // question here, only whether they are fetched.
  schema.LoadFile(U16(xsd.string()));
  std::filesystem::remove(xsd);
  // Nothing accepts connections, so one from an earlier parse would still be queued, and this
  // single check covers the whole test.
  EXPECT_FALSE(listener.WasContacted());
}

}  // namespace
