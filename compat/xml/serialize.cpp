// The text form of nodes and documents (the DOM `xml` property) and saving.
#include <libxml/xmlsave.h>

#include <cerrno>
#include <limits>

#include "compat/file/output_file.h"

#include "compat/xml/detail.h"
#include "compat/xml/document.h"

namespace qvxml {
namespace {

// The node as UTF-8 markup, without an XML declaration and unindented.
std::string Markup(xmlNodePtr node) {
  detail::ErrorScope quiet;
  // Stays empty when the buffer or the save context cannot be created.
  std::string out;
  xmlBufferPtr buffer = xmlBufferCreate();
  if (!buffer) return out;
  xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_AS_XML | XML_SAVE_NO_DECL);
  if (save) {
    xmlSaveTree(save, node);
    // Closing flushes the pending output into the buffer and frees the context, so the content may
    // be read only after this.
    xmlSaveClose(save);
    out.assign(detail::Chars(xmlBufferContent(buffer)), static_cast<std::size_t>(xmlBufferLength(buffer)));
  }
  xmlBufferFree(buffer);
  return out;
}

// Built by hand because Markup suppresses libxml2's own declaration. A standalone value other than
// 1 or 0 adds no attribute: libxml2 uses -2 for a declaration that did not mention it.
std::string Declaration(xmlDocPtr doc, bool with_encoding) {
  std::string decl = "<?xml version=\"";
  decl += doc->version ? detail::Chars(doc->version) : "1.0";
  decl += '"';
  if (with_encoding) decl += " encoding=\"UTF-8\"";
  if (doc->standalone == 1) decl += " standalone=\"yes\"";
  if (doc->standalone == 0) decl += " standalone=\"no\"";
  decl += "?>\n";
  return decl;
}

// libxml2 keeps standalone -1 when the text had no XML declaration.
bool HadDeclaration(xmlDocPtr doc) { return doc->standalone != -1; }

// Empty input succeeds without a call to Write, but a null stream is refused even then.
qvcom::HRESULT WriteAll(qvcom::ISequentialStream* stream, const std::string& bytes) {
  if (!stream) return qvcom::E_POINTER;
  std::size_t done = 0;
  while (done < bytes.size()) {
    // Write takes a 32-bit count, so a chunk is capped at 2147483647 bytes: 3000000000 bytes are
    // offered as 2147483647 and then 852516353.
    const auto chunk = static_cast<std::uint32_t>(
        std::min<std::size_t>(bytes.size() - done, std::numeric_limits<std::uint32_t>::max() / 2));
    std::uint32_t written = 0;
    const qvcom::HRESULT hr = stream->Write(bytes.data() + done, chunk, &written);
    if (qvcom::Failed(hr)) return hr;
    // A success that wrote nothing would otherwise repeat this loop forever.
    if (written == 0) return qvcom::STG_E_WRITEFAULT;
    // Advances by what was really written, so a short write resumes at the first byte not yet
    // taken.
    done += written;
  }
  return qvcom::S_OK;
}

// Saved text gets a declaration with the encoding even if the source had none, unlike
// Document::Xml.
std::string SavedText(xmlDocPtr doc) { return Declaration(doc, true) + Markup(reinterpret_cast<xmlNodePtr>(doc)); }

}  // namespace

qvcom::Bstr Node::Xml() const {
  if (!node_) return qvcom::Bstr();
  xmlNodePtr n = detail::Access::Raw(*this);
  // Goes through Document::Xml so that the declaration is included where the document had one.
  if (n->type == XML_DOCUMENT_NODE) return OwnerDocument().Xml();
  std::string markup = Markup(n);
  // An attribute is written with a leading blank as it stands in a tag.
  if (n->type == XML_ATTRIBUTE_NODE && !markup.empty() && markup.front() == ' ') markup.erase(0, 1);
  std::u16string text;
  detail::AppendUtf16(text, markup.data(), markup.size());
  return qvcom::Bstr(std::move(text));
}

qvcom::Bstr Document::Xml() const {
  if (!impl_) return qvcom::Bstr();
  xmlDocPtr doc = impl_->doc;
  // The encoding is left out because the result is handed over as UTF-16, not as UTF-8 bytes.
  std::string text = HadDeclaration(doc) ? Declaration(doc, false) : std::string();
  text += Markup(reinterpret_cast<xmlNodePtr>(doc));
  std::u16string out;
  detail::AppendUtf16(out, text.data(), text.size());
  return qvcom::Bstr(std::move(out));
}

qvcom::HRESULT Document::Save(std::u16string_view path) const {
  if (!impl_) return qvcom::E_UNEXPECTED;
  // As every file the programs write: replaced whole, never through a link.
  qvfile::Refusal failure;
  if (qvfile::WriteFileSafely(detail::ToUtf8(path), SavedText(impl_->doc), &failure)) return qvcom::S_OK;
  // A full disk, an oversized file or an I/O error becomes a write fault; every other failure is
  // reported as access denied.
  return failure.error == ENOSPC || failure.error == EFBIG || failure.error == EIO ? qvcom::STG_E_WRITEFAULT
                                                                                   : qvcom::E_ACCESSDENIED;
}

qvcom::HRESULT Document::Save(qvcom::ISequentialStream* stream) const {
  // Checked before the stream, so a null stream yields E_POINTER only when there is a document to
  // save.
  if (!impl_) return qvcom::E_UNEXPECTED;
  return WriteAll(stream, SavedText(impl_->doc));
}

}  // namespace qvxml
