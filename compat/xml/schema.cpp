// Schema validation with libxml2's XML Schema support.
#include "compat/xml/schema.h"

#include <libxml/xmlschemas.h>

#include "compat/xml/detail.h"

namespace qvxml {

// Everything one load produces lives here, so LoadFile can build a fresh State aside and install
// it with a single pointer move. The destructor body runs before the members are destroyed, so the
// compiled schema is freed while its source document still exists.
struct SchemaValidator::State {
  ~State() {
    if (schema) xmlSchemaFree(schema);
  }
  Document source;  // the schema's own document outlives the compiled schema
  xmlSchemaPtr schema = nullptr;
  ParseError load_error;
};

SchemaValidator::SchemaValidator() : state_(std::make_unique<State>()) {}
SchemaValidator::~SchemaValidator() = default;
SchemaValidator::SchemaValidator(SchemaValidator&&) noexcept = default;
SchemaValidator& SchemaValidator::operator=(SchemaValidator&&) noexcept = default;

// Replaces the state on success and on failure alike: a failed load also drops a schema loaded
// earlier, and IsLoaded is false afterwards.
bool SchemaValidator::LoadFile(std::u16string_view xsd_path) {
  auto fresh = std::make_unique<State>();
  if (!fresh->source.LoadFile(xsd_path)) {
    fresh->load_error = fresh->source.LastParseError();
    state_ = std::move(fresh);
    return false;
  }
  detail::ErrorSink sink;
  detail::ErrorScope scope(&sink);
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewDocParserCtxt(detail::Access::Impl(fresh->source)->doc);
  if (parser) {
    xmlSchemaSetParserStructuredErrors(parser, detail::RecordStructuredError, &sink);
    fresh->schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
  }
  if (!fresh->schema) {
    fresh->load_error = sink.has ? sink.first : ParseError{-1, 0, 0, qvcom::Bstr(u"The schema is not valid")};
  } else if (sink.has) {
    // A schema that compiled with errors reported is not trusted.
    xmlSchemaFree(fresh->schema);
    // Without this reset ~State would free the schema a second time, and ok below would be true.
    fresh->schema = nullptr;
    fresh->load_error = sink.first;
  }
  const bool ok = fresh->schema != nullptr;
  state_ = std::move(fresh);
  return ok;
}

// state_ is null once the validator has been moved from.
bool SchemaValidator::IsLoaded() const noexcept { return state_ && state_->schema; }

const ParseError& SchemaValidator::LoadError() const noexcept {
  // Static, so that the returned reference stays valid when there is no State to refer to.
  static const ParseError kNone;
  return state_ ? state_->load_error : kNone;
}

bool SchemaValidator::Validate(const Document& document, ParseError* error) const {
  auto fail = [error](const ParseError& e) {
    if (error) *error = e;
    return false;
  };
  if (!IsLoaded()) return fail(ParseError{-1, 0, 0, qvcom::Bstr(u"No schema is loaded")});
  const auto& impl = detail::Access::Impl(document);
  if (!impl) return fail(ParseError{-1, 0, 0, qvcom::Bstr(u"No document")});
  xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(state_->schema);
  if (!context) return fail(ParseError{XML_ERR_NO_MEMORY, 0, 0, qvcom::Bstr(u"Cannot create the validator")});
  detail::ErrorSink sink;
  detail::ErrorScope scope(&sink);
  xmlSchemaSetValidStructuredErrors(context, detail::RecordStructuredError, &sink);
  const int rc = xmlSchemaValidateDoc(context, impl->doc);
  xmlSchemaFreeValidCtxt(context);
  // Both conditions count: a zero result with a recorded error is still a failure.
  if (rc == 0 && !sink.has) {
    if (error) error->Clear();
    return true;
  }
  // A positive rc is libxml2's own error code and is passed on; its internal failure, -1, stays
  // -1.
  return fail(sink.has ? sink.first : ParseError{rc > 0 ? rc : -1, 0, 0, qvcom::Bstr(u"The document is not valid")});
}

}  // namespace qvxml
