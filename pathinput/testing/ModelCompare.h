#pragma once
// Test helper: a program model in a form that both encodings give alike.
// A real read from ASCII keeps its field's text (+0.105000000E+02), one read
// from binary CLDATA is a single-precision value ("%.20g"): both are listed
// as the single-precision value they stand for.
#include <cstdio>
#include <string>

#include "compat/text/numbers.h"
#include "pathinput/testing/RecordingEngine.h"

namespace trdtest {

inline std::string SingleValue(std::u16string_view text) {
  char out[32];
  std::snprintf(out, sizeof out, "%.9g", static_cast<double>(static_cast<float>(qvtext::ParseDoublePrefix(text))));
  return out;
}

// One command a line: the code, then each parameter as name=value.
inline std::string NormalizedModel(const qvxml::Document& document) {
  std::string out;
  const qvxml::Node root = document.DocumentElement();
  if (!root) return out;
  for (const char16_t* attribute : {u"commtotal", u"multiaxis", u"units", u"name"})
    out += Utf8(attribute) + "=" + Utf8(root.GetAttribute(attribute).View()) + " ";
  out += "\n";
  for (const qvxml::Node command : root.ChildElements()) {
    out += Utf8(command.Name().View());
    for (const qvxml::Node parameter : command.ChildElements()) {
      const qvcom::Bstr type = parameter.DataType();
      out += " " + Utf8(parameter.Name().View()) + "=" +
             (type == u"r8" ? SingleValue(parameter.Text().View()) : Utf8(parameter.Text().View()));
    }
    out += "\n";
  }
  return out;
}

}  // namespace trdtest
