// Fuzz target: the server mode's request reader. The input is what a client
// writes to standard input, split into lines as the server splits them; each
// line is read as a request. A request read is written again from its parts
// and must read back as the same request; a refused line gets its error
// reply, whose text is a request's own quoting.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "batch/qvlServerProtocol.h"
#include "compat/text/unicode.h"

namespace {

const char* VerbText(qvlServerRequest::Verb verb) {
  switch (verb) {
    case qvlServerRequest::Verb::kCall: return "call";
    case qvlServerRequest::Verb::kGet: return "get";
    case qvlServerRequest::Verb::kPut: return "put";
  }
  return "";
}

bool SameValue(const qvcom::Variant& a, const qvcom::Variant& b) {
  if (a.Type() != b.Type()) return false;
  if (a.Type() == qvcom::VT_BSTR) return a.StringValue().View() == b.StringValue().View();
  return a.IntegerValue() == b.IntegerValue();
}

void ReadLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  qvlServerRequest request;
  std::string error;
  if (!ParseServerRequest(line, &request, &error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    FormatErrorReply({}, qvcom::E_INVALIDARG, qvtext::Utf8ToUtf16(error));
    return;
  }
  std::string written = std::string(VerbText(request.verb)) + " " + qvtext::Utf16ToUtf8(request.member);
  for (const qvcom::Variant& argument : request.arguments) written += " " + FormatServerValue(argument);
  qvlServerRequest again;
  if (!ParseServerRequest(written, &again, &error)) std::abort();
  if (again.verb != request.verb || again.member != request.member ||
      again.arguments.size() != request.arguments.size())
    std::abort();
  for (std::size_t i = 0; i < request.arguments.size(); ++i)
    if (!SameValue(again.arguments[i], request.arguments[i])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  while (std::getline(in, line)) ReadLine(line);
  return 0;
}
