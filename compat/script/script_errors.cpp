/*
 * Carries failures between host and script in both directions. A failed host member is pushed as
 * an error object stamped with its result code and the calling script's line and file; when an
 * error leaves the script, ReportError reads such properties back, chooses a position and passes a
 * ScriptError to the site. The throw hook keeps the place of the latest throw in the heap's
 * last_throw, which serves when the thrown value names no usable place itself. InstallErrorSupport
 * has to run before the scripts do, or that record is not kept.
 */
#include "compat/script/script_errors.h"

#include <cstdio>
#include <optional>
#include <string>

#include "compat/object/errorinfo.h"
#include "compat/script/script_text.h"

namespace qvscript::detail {
namespace {

constexpr std::u16string_view kNotAnError = u"Exception thrown and not caught";
// Marks the error of a nested call whose failure the site has heard of: a
// hidden key, which no script can set (a script's own `number` can be any
// value, the nested call's result code included).
constexpr const char* kHiddenReported =
    "\xFF"
    "qvReported";

// JScript scripts read an error's text as `description`.
constexpr const char* kDescriptionAlias =
    "Object.defineProperty(Error.prototype, 'description', {"
    "  get: function () { return this.message; },"
    "  set: function (v) { Object.defineProperty(this, 'description', {value: v, writable: true, configurable: true}); "
    "},"
    "  configurable: true });";

// Runs at each throw, even one the script goes on to catch, so last_throw is the latest throw. It
// gives a line to values that carry none, such as the text in throw 'bad'.
duk_ret_t OnThrow(duk_context* ctx) {
  Heap::Of(ctx).last_throw = CurrentPosition(ctx);
  return 1;  // the value thrown, unchanged
}

// Takes the value on top of the stack and slips the key under it, the order duk_def_prop wants.
// Defining instead of assigning keeps an inherited setter from running. The object needs an
// absolute index, since the pushed key shifts relative ones.
void DefineOwn(duk_context* ctx, duk_idx_t object, const char* key) {
  duk_push_string(ctx, key);
  duk_insert(ctx, -2);
  duk_def_prop(ctx, object, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_CONFIGURABLE);
}

void PushErrorAtScriptLine(duk_context* ctx, std::u16string_view description, qvcom::HRESULT code) {
  ScriptPosition position = CurrentPosition(ctx);
  duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", ToCesu8(description).c_str());
  const duk_idx_t error = duk_get_top_index(ctx);
  duk_push_int(ctx, code);
  DefineOwn(ctx, error, "number");
  if (code == SCRIPT_E_REPORTED) {
    duk_push_true(ctx);
    DefineOwn(ctx, error, kHiddenReported);
  }
  // Blame the script, not this file.
  if (position.known) {
    duk_push_uint(ctx, position.line);
    DefineOwn(ctx, error, "lineNumber");
    duk_push_lstring(ctx, position.file.data(), position.file.size());
    DefineOwn(ctx, error, "fileName");
  }
}

// What ReportError reads of a thrown value, taken in a protected call
// because an object's properties may run script code.
struct Thrown {
  bool is_error = false;
  std::u16string message;
  std::string name;
  std::uint32_t line = 0;
  std::string file;
  std::optional<qvcom::HRESULT> number;
  bool reported = false;
};

duk_ret_t ReadThrown(duk_context* ctx) {
  struct Field {
    const char* key;
    bool as_text;
  };
  // TakeThrown reads these by their distance from the top of the stack, so a change of order or
  // number here has to be made there too, along with the counts of 7.
  static constexpr Field kFields[] = {{"message", true},  {"name", true},    {"lineNumber", false},
                                      {"fileName", true}, {"number", false}, {kHiddenReported, false}};
  const duk_idx_t value = duk_normalize_index(ctx, -1);
  const bool is_error = duk_is_error(ctx, value);
  duk_push_boolean(ctx, is_error);
  for (const Field& field : kFields) {
    if (!is_error) {
      duk_push_undefined(ctx);
      continue;
    }
    duk_get_prop_string(ctx, value, field.key);
    if (field.as_text && !duk_is_undefined(ctx, -1)) duk_to_string(ctx, -1);
  }
  return 7;
}

Thrown TakeThrown(duk_context* ctx) {
  Thrown thrown;
  auto body = ReadThrown;
  if (ProtectedCall(ctx, 1, 7, body) != DUK_EXEC_SUCCESS) return thrown;
  // [is_error message name lineNumber fileName number reported]
  thrown.is_error = duk_get_boolean(ctx, -7);
  if (thrown.is_error) {
    thrown.message = TextAt(ctx, -6);
    thrown.name = std::string(BytesAt(ctx, -5));
    const double line = duk_get_number_default(ctx, -4, 0);
    // A script can set lineNumber to anything. The bounds keep the cast in range, and NaN fails
    // the comparison, so -3, 0.5 and NaN all become 0, which means no line.
    thrown.line = line >= 1 && line < 4e9 ? static_cast<std::uint32_t>(line) : 0;
    thrown.file = std::string(BytesAt(ctx, -3));
    if (duk_is_number(ctx, -2)) {
      const double number = duk_get_number(ctx, -2);
      // The range is tested before the cast, which is undefined for a double outside it. Only
      // negative whole numbers pass, as failing result codes are negative: -2147467259 is taken, 5
      // and -1.5 are not.
      if (number < 0 && number >= -2147483648.0 && number == static_cast<qvcom::HRESULT>(number))
        thrown.number = static_cast<qvcom::HRESULT>(number);
    }
    thrown.reported = duk_get_boolean_default(ctx, -1, false);
  }
  duk_pop_n(ctx, 7);
  return thrown;
}

// The compiler adds " (line N)" or " (line N, end of input)"; the site gets
// the line apart.
void DropLineSuffix(std::u16string& message) {
  const std::size_t at = message.rfind(u" (line ");
  if (at != std::u16string::npos && message.back() == u')') message.erase(at);
}

}  // namespace

void InstallErrorSupport(duk_context* ctx) {
  duk_get_global_string(ctx, "Duktape");
  duk_push_c_function(ctx, OnThrow, 1);
  // The engine looks the hook up on its internal object and not by the global name, so it keeps
  // working after the name is deleted below.
  duk_put_prop_string(ctx, -2, "errThrow");
  duk_pop(ctx);
  duk_push_global_object(ctx);
  duk_del_prop_string(ctx, -1, "Duktape");
  duk_pop(ctx);
  duk_peval_string_noresult(ctx, kDescriptionAlias);
}

ScriptPosition CurrentPosition(duk_context* ctx) {
  ScriptPosition position;
  for (duk_int_t level = -1;; --level) {
    duk_inspect_callstack_entry(ctx, level);
    if (duk_is_undefined(ctx, -1)) {
      duk_pop(ctx);
      return position;
    }
    duk_get_prop_string(ctx, -1, "lineNumber");
    const duk_int_t line = duk_get_int_default(ctx, -1, 0);
    duk_pop(ctx);
    if (line > 0) {
      duk_get_prop_string(ctx, -1, "function");
      duk_get_prop_string(ctx, -1, "fileName");
      position.known = true;
      position.line = static_cast<std::uint32_t>(line);
      position.file = std::string(BytesAt(ctx, -1));
      duk_pop_3(ctx);
      return position;
    }
    duk_pop(ctx);
  }
}

void PushMemberError(duk_context* ctx, qvcom::HRESULT code, const qvcom::ExcepInfo& excep) {
  // Taken even when the ExcepInfo has a description, so that it is not left behind to describe a
  // later failure.
  const std::optional<qvcom::ErrorInfo> info = qvcom::TakeErrorInfo();
  // DISP_E_EXCEPTION only points to the ExcepInfo, so the code found there replaces it before the
  // fallback text and the number are made.
  if (code == qvcom::DISP_E_EXCEPTION && qvcom::Failed(excep.code)) code = excep.code;
  std::u16string description;
  if (!excep.description.IsEmpty()) description = excep.description.Str();
  else if (info && !info->description.IsEmpty())
    description = info->description.Str();
  else
    description = DescriptionOfResult(code);
  PushErrorAtScriptLine(ctx, description, code);
}

void PushScriptError(duk_context* ctx, std::u16string_view description, qvcom::HRESULT code) {
  PushErrorAtScriptLine(ctx, description, code);
}

}  // namespace qvscript::detail

namespace qvscript {

std::u16string DescriptionOfResult(qvcom::HRESULT code) {
  switch (code) {
    case qvcom::E_FAIL: return u"Unspecified error";
    case qvcom::E_NOTIMPL: return u"Not implemented";
    case qvcom::E_NOINTERFACE: return u"No such interface supported";
    case qvcom::E_POINTER: return u"Invalid pointer";
    case qvcom::E_ABORT: return u"Operation aborted";
    case qvcom::E_UNEXPECTED: return u"Catastrophic failure";
    case qvcom::E_ACCESSDENIED: return u"Permission denied";
    case qvcom::E_OUTOFMEMORY: return u"Out of memory";
    case qvcom::E_INVALIDARG: return u"Invalid procedure call or argument";
    case qvcom::DISP_E_MEMBERNOTFOUND:
    case qvcom::DISP_E_UNKNOWNNAME: return u"Object doesn't support this property or method";
    case qvcom::DISP_E_TYPEMISMATCH: return u"Type mismatch";
    case qvcom::DISP_E_OVERFLOW: return u"Overflow";
    case qvcom::DISP_E_BADINDEX: return u"Subscript out of range";
    case qvcom::DISP_E_BADPARAMCOUNT: return u"Wrong number of arguments or invalid property assignment";
    case qvcom::DISP_E_PARAMNOTOPTIONAL: return u"Argument not optional";
    case RPC_E_WRONG_THREAD: return u"The object was called from another thread than its own";
    default: break;
  }
  char text[32];
  // Eight digits after the prefix make 16 characters and the ending null, and being plain ASCII
  // they can be widened one by one.
  std::snprintf(text, sizeof text, "Error 0x%08X", static_cast<unsigned>(code));
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace qvscript

namespace qvscript::detail {

qvcom::HRESULT ReportError(Heap& heap, qvcom::ExcepInfo* excep) {
  duk_context* ctx = heap.Context();
  Heap::ReadingError reading(heap);
  Thrown thrown = TakeThrown(ctx);
  ScriptError error;
  if (thrown.is_error) {
    if (thrown.name == "SyntaxError") DropLineSuffix(thrown.message);
    error.description = qvcom::Bstr(std::move(thrown.message));
    if (thrown.number) error.code = *thrown.number;
  } else {
    error.description = qvcom::Bstr(kNotAnError);
  }
  // A nested call of the host into the script reported it already.
  const bool reported = thrown.reported;
  switch (heap.AbortReason()) {
    case Heap::Abort::kNone: break;
    case Heap::Abort::kInterrupted:
      error.abort = ScriptAbort::kInterrupted;
      error.description = qvcom::Bstr(DescriptionOfResult(qvcom::E_ABORT));
      error.code = qvcom::E_ABORT;
      break;
    case Heap::Abort::kOutOfMemory:
      error.abort = ScriptAbort::kOutOfMemory;
      error.description = qvcom::Bstr(DescriptionOfResult(qvcom::E_OUTOFMEMORY));
      error.code = qvcom::E_OUTOFMEMORY;
      break;
  }
  // The error's own line when it names one of our texts (errors created in
  // the script, syntax errors, failed members); else where it was thrown.
  std::string file;
  // A script can put any name in fileName, so the line counts only if the heap knows that text.
  if (thrown.is_error && thrown.line > 0 && heap.SourceNamed(thrown.file)) {
    error.line = thrown.line;
    file = thrown.file;
  } else if (heap.last_throw.known && heap.SourceNamed(heap.last_throw.file)) {
    error.line = heap.last_throw.line;
    file = heap.last_throw.file;
  }
  if (error.line > 0) {
    error.has_position = true;
    error.column = 1;
    // SourceNamed cannot give null here: a line is set only in the two branches above, which
    // tested the same file name.
    error.source_line = qvcom::Bstr(SourceLine(*heap.SourceNamed(file), error.line));
  }
  if (excep) {
    excep->description = error.description;
    excep->code = error.code;
  }
  // An error already reported skips the site but gives the same result, so the outer call fails
  // too; the ExcepInfo is filled in both cases.
  if (!reported && heap.Site()) heap.Site()->OnScriptError(error);
  return SCRIPT_E_REPORTED;
}

std::u16string_view SourceLine(std::u16string_view text, std::uint32_t line) {
  std::size_t start = 0;
  for (std::uint32_t current = 1;; ++current) {
    std::size_t end = start;
    while (end < text.size() && text[end] != u'\n' && text[end] != u'\r' && text[end] != u'\u2028' &&
           text[end] != u'\u2029')
      ++end;
    // Tested before the end of the text is, or a last line without a break after it would come
    // back empty.
    if (current == line) return text.substr(start, end - start);
    if (end >= text.size()) return {};
    // CR LF is stepped over as one break: in "a", CR, LF, "b" the first line ends at 1 and the
    // second starts at 3, with no empty line between them.
    start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
  }
}

}  // namespace qvscript::detail
