/*
 * Builds the final text in one scan from left to right, appending to the caller's string. At a '%'
 * or a backslash the scan looks ahead for a numbered placeholder or an escape, and whatever it
 * cannot resolve is copied as it stands. Argument values are converted to text only when a
 * placeholder asks for them. Removing the context marker is a separate step that the scan does not
 * perform, so a caller who wants both has to call both.
 */
#include "locale/LocalizedText.h"

namespace {

using qvcom::SafeArray;
using qvcom::Variant;

// The elements the placeholders number: the array itself, or the array that
// its only element holds (and so on); null when there are none.
const SafeArray* ArgumentList(const SafeArray* args) {
  while (args && args->Dims() == 1 && args->TotalCount() == 1) {
    const Variant& only = args->Elements().front();
    // Only an array of VARIANTs is opened. A single element of another kind, or a null array,
    // stays the one argument.
    if (only.Type() != (qvcom::VT_ARRAY | qvcom::VT_VARIANT) || !only.ArrayValue()) break;
    args = only.ArrayValue();
  }
  if (!args || args->Dims() != 1 || args->TotalCount() == 0) return nullptr;
  return args;
}

struct Placeholder {
  std::size_t number = 0;  // 0: none
  std::size_t length = 0;  // '%' and its digits
};

// A placeholder at `at` ('%' followed by a number that does not start with 0).
Placeholder ReadPlaceholder(std::u16string_view text, std::size_t at) {
  if (at + 1 >= text.size() || text[at] != u'%' || text[at + 1] < u'1' || text[at + 1] > u'9') return {};
  // Growth stops at 2^40, so the number stays below about ten times that and cannot wrap round to
  // a valid index in 64 bits. Later digits still count towards the length.
  constexpr std::size_t kBeyondAnyArray = std::size_t(1) << 40;
  std::size_t number = 0;
  std::size_t end = at + 1;
  for (; end < text.size() && text[end] >= u'0' && text[end] <= u'9'; ++end)
    number = number < kBeyondAnyArray ? number * 10 + std::size_t(text[end] - u'0') : number;
  return {number, end - at};
}

char16_t EscapedControl(char16_t letter) {
  switch (letter) {
    case u'n': return u'\n';
    case u'r': return u'\r';
    case u't': return u'\t';
    case u'v': return u'\v';
    default: return 0;
  }
}

class Substitution {
 public:
  Substitution(const SafeArray* args, std::u16string& out) : args_(ArgumentList(args)), out_(out) {}

  // Appends the value of a placeholder; false when it has none.
  bool AppendValue(const Placeholder& placeholder) {
    if (!args_ || placeholder.number == 0 || placeholder.number > args_->TotalCount()) return false;
    return VariantToText(args_->Elements()[placeholder.number - 1], out_);
  }
  // Only the conversion shows whether an element has a text, so this appends it and then cuts the
  // output back to its old size.
  bool HasValue(const Placeholder& placeholder) {
    const std::size_t size = out_.size();
    const bool has = AppendValue(placeholder);
    out_.resize(size);
    return has;
  }

 private:
  const SafeArray* args_;
  std::u16string& out_;
};

}  // namespace

std::u16string_view StripContextMarker(std::u16string_view text) {
  if (!text.starts_with(u'{')) return text;
  const std::size_t close = text.find(u'}', 1);
  return close == std::u16string_view::npos ? text : text.substr(close + 1);
}

void SubstituteArgumentsAndEscapes(std::u16string_view text, const qvcom::SafeArray* args, std::u16string& out) {
  Substitution substitution(args, out);
  out.reserve(out.size() + text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c == u'%') {
      const Placeholder placeholder = ReadPlaceholder(text, i);
      if (placeholder.number && substitution.AppendValue(placeholder)) {
        i += placeholder.length;
        continue;
      }
    } else if (c == u'\\' && i + 1 < text.size()) {
      const char16_t next = text[i + 1];
      const Placeholder placeholder = ReadPlaceholder(text, i + 1);
      if (placeholder.number && substitution.HasValue(placeholder)) {
        // Copies the placeholder and steps past it, so the next turn does not replace it after
        // all.
        out.append(text.substr(i + 1, placeholder.length));
        i += 1 + placeholder.length;
        continue;
      }
      if (const char16_t control = EscapedControl(next)) {
        out.push_back(control);
        i += 2;
        continue;
      }
      // Takes three characters at once, or the second backslash would start an escape on the next
      // turn. Before a placeholder this does not apply: in \\%1 the first backslash is copied and
      // the second then protects %1, giving \%1.
      if (next == u'\\' && i + 2 < text.size() && EscapedControl(text[i + 2])) {
        out.push_back(u'\\');
        out.push_back(text[i + 2]);
        i += 3;
        continue;
      }
    }
    out.push_back(c);
    ++i;
  }
}

bool VariantToText(const qvcom::Variant& value, std::u16string& out) {
  switch (value.Type()) {
    case qvcom::VT_BSTR: out.append(value.StringValue().View()); return true;
    case qvcom::VT_BOOL: out.append(value.BoolValue() ? u"True" : u"False"); return true;
    default: break;
  }
  if (value.Type() & qvcom::VT_BYREF) {
    const Variant target = value.Dereferenced();
    // A reference to a reference is refused, so the recursion goes one level deep at most.
    return !(target.Type() & qvcom::VT_BYREF) && VariantToText(target, out);
  }
  Variant text;
  if (qvcom::Failed(qvcom::ChangeType(text, value, qvcom::VT_BSTR))) return false;
  out.append(text.StringValue().View());
  return true;
}
