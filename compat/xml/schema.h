#pragma once
// Validation of documents against an XML Schema (XSD) file. A loaded
// validator may be used by several threads at once; each validation has its
// own state.
#include <memory>
#include <string_view>

#include "compat/xml/document.h"
#include "compat/xml/error.h"

namespace qvxml {

class SchemaValidator {
 public:
  SchemaValidator();
  ~SchemaValidator();
  SchemaValidator(SchemaValidator&&) noexcept;
  SchemaValidator& operator=(SchemaValidator&&) noexcept;

  // Loads and compiles the schema (the file is read with the safety of a
  // Document load; its includes and imports resolve relative to it, never
  // from the network). False when the file is missing, malformed or not a
  // valid schema; LoadError says why.
  bool LoadFile(std::u16string_view xsd_path);
  bool IsLoaded() const noexcept;
  const ParseError& LoadError() const noexcept;

  // True when the document is valid. Otherwise `error` (optional) receives
  // the first failure: its line in the document and the reason.
  bool Validate(const Document& document, ParseError* error = nullptr) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace qvxml
