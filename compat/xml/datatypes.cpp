// Typed values: the `dt:dt` attribute of the datatypes namespace and the
// value that an element's text has under it (nodeTypedValue).
#include <cmath>
#include <cstdint>
#include <limits>

#include "compat/text/numbers.h"
#include "compat/xml/detail.h"
#include "compat/xml/node.h"

namespace qvxml {
namespace {

using qvcom::HRESULT;
using qvcom::Variant;

// Picks the branch of ParseTyped, so several names can share one kind. kNotImplemented marks a
// name that is known but has no conversion: it yields E_NOTIMPL, while a name absent from the
// table yields DISP_E_BADVARTYPE.
enum class Kind { kString, kSigned, kUnsigned, kR4, kR8, kBoolean, kChar, kFixed, kNotImplemented };

struct TypeInfo {
  std::u16string_view name;
  Kind kind;
  qvcom::VARTYPE vt;
  std::int64_t min;
  // Unsigned, so that ui8 can hold 18446744073709551615; read for both integer kinds and left 0
  // elsewhere.
  std::uint64_t max;
};

constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// Names match exactly, case included. `float` is a double like `r8`, `number` stays text, and
// `char` comes back as an unsigned 16-bit integer. A new integer row needs a `vt` that the
// switches in ParseTyped handle, as their default branches build a 64-bit value.
constexpr TypeInfo kTypes[] = {
    // The two types of a program model first: the table is searched in order.
    {u"r8", Kind::kR8, qvcom::VT_R8, 0, 0},
    {u"i4", Kind::kSigned, qvcom::VT_I4, INT32_MIN, INT32_MAX},
    {u"string", Kind::kString, qvcom::VT_BSTR, 0, 0},
    {u"number", Kind::kString, qvcom::VT_BSTR, 0, 0},
    {u"uri", Kind::kString, qvcom::VT_BSTR, 0, 0},
    {u"uuid", Kind::kString, qvcom::VT_BSTR, 0, 0},
    {u"id", Kind::kString, qvcom::VT_BSTR, 0, 0},
    {u"idref", Kind::kString, qvcom::VT_BSTR, 0, 0},
    {u"idrefs", Kind::kString, qvcom::VT_BSTR, 0, 0},
    {u"entity", Kind::kString, qvcom::VT_BSTR, 0, 0},
    {u"entities", Kind::kString, qvcom::VT_BSTR, 0, 0},
    {u"nmtoken", Kind::kString, qvcom::VT_BSTR, 0, 0},
    {u"nmtokens", Kind::kString, qvcom::VT_BSTR, 0, 0},
    {u"notation", Kind::kString, qvcom::VT_BSTR, 0, 0},
    {u"enumeration", Kind::kString, qvcom::VT_BSTR, 0, 0},
    {u"i1", Kind::kSigned, qvcom::VT_I1, INT8_MIN, INT8_MAX},
    {u"i2", Kind::kSigned, qvcom::VT_I2, INT16_MIN, INT16_MAX},
    {u"int", Kind::kSigned, qvcom::VT_I4, INT32_MIN, INT32_MAX},
    {u"i8", Kind::kSigned, qvcom::VT_I8, kI64Min, INT64_MAX},
    {u"ui1", Kind::kUnsigned, qvcom::VT_UI1, 0, UINT8_MAX},
    {u"ui2", Kind::kUnsigned, qvcom::VT_UI2, 0, UINT16_MAX},
    {u"ui4", Kind::kUnsigned, qvcom::VT_UI4, 0, UINT32_MAX},
    {u"ui8", Kind::kUnsigned, qvcom::VT_UI8, 0, kU64Max},
    {u"r4", Kind::kR4, qvcom::VT_R4, 0, 0},
    {u"float", Kind::kR8, qvcom::VT_R8, 0, 0},
    {u"boolean", Kind::kBoolean, qvcom::VT_BOOL, 0, 0},
    {u"char", Kind::kChar, qvcom::VT_UI2, 0, 0},
    {u"fixed.14.4", Kind::kFixed, qvcom::VT_CY, 0, 0},
    {u"date", Kind::kNotImplemented, qvcom::VT_DATE, 0, 0},
    {u"dateTime", Kind::kNotImplemented, qvcom::VT_DATE, 0, 0},
    {u"dateTime.tz", Kind::kNotImplemented, qvcom::VT_DATE, 0, 0},
    {u"time", Kind::kNotImplemented, qvcom::VT_DATE, 0, 0},
    {u"time.tz", Kind::kNotImplemented, qvcom::VT_DATE, 0, 0},
    {u"bin.base64", Kind::kNotImplemented, qvcom::VT_ARRAY | qvcom::VT_UI1, 0, 0},
    {u"bin.hex", Kind::kNotImplemented, qvcom::VT_ARRAY | qvcom::VT_UI1, 0, 0},
};

// The declaration of `uri` in scope at `element` whose prefix no closer
// declaration takes back, as libxml2's xmlSearchNsByHref finds it; with a
// plain comparison of the URI, as the search runs for every typed element
// a program model adds.
xmlNsPtr FindInScope(xmlNodePtr element, std::string_view uri) {
  auto prefix_of = [](xmlNsPtr ns) {
    return ns->prefix ? std::string_view(detail::Chars(ns->prefix)) : std::string_view();
  };
  // Tells whether a declaration between the element and `declarer` binds the same prefix anew. If
  // the root binds `t` to the wanted URI and a child binds `t` to another, the root's binding is
  // of no use below that child. The null test keeps a default declaration apart from an empty
  // prefix, as prefix_of gives the same view for both.
  auto taken_back = [&](xmlNodePtr declarer, xmlNsPtr ns) {
    for (xmlNodePtr n = element; n && n != declarer; n = n->parent)
      for (xmlNsPtr d = n->nsDef; d; d = d->next)
        if (prefix_of(d) == prefix_of(ns) && (d->prefix == nullptr) == (ns->prefix == nullptr)) return true;
    return false;
  };
  auto matches = [&](xmlNsPtr ns) { return ns->href && uri == detail::Chars(ns->href); };
  for (xmlNodePtr n = element; n; n = n->parent) {
    // The content of an entity is not resolved against what surrounds it, so the search ends here.
    if (n->type == XML_ENTITY_REF_NODE || n->type == XML_ENTITY_NODE || n->type == XML_ENTITY_DECL) return nullptr;
    // The parent chain ends at the document node, which has no nsDef to read.
    if (n->type != XML_ELEMENT_NODE) continue;
    for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next)
      if (matches(ns) && !taken_back(n, ns)) return ns;
    if (n != element && n->ns && matches(n->ns) && !taken_back(n, n->ns)) return n->ns;
  }
  return nullptr;
}

const TypeInfo* FindType(std::u16string_view name) {
  for (const auto& t : kTypes)
    if (t.name == name) return &t;
  return nullptr;
}

bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsXmlSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsXmlSpace(s.back())) s.remove_suffix(1);
  return s;
}

// A whole decimal integer: optional sign and digits only. False for other
// text; `overflow` when the magnitude exceeds 64 bits.
bool ParseInteger(std::u16string_view s, bool* negative, std::uint64_t* magnitude, bool* overflow) {
  *negative = false;
  *overflow = false;
  *magnitude = 0;
  if (!s.empty() && (s.front() == u'-' || s.front() == u'+')) {
    *negative = s.front() == u'-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') return false;
    const unsigned digit = static_cast<unsigned>(c - u'0');
    // Tested before multiplying, since the product itself could wrap. With magnitude
    // 1844674407370955161 a digit 5 gives the bound 1844674407370955161 and just fits; a digit 6
    // gives 1844674407370955160 and overflows. The loop still goes on, so that a later letter
    // makes the text malformed rather than too large.
    if (*magnitude > (kU64Max - digit) / 10) *overflow = true;
    if (!*overflow) *magnitude = *magnitude * 10 + digit;
  }
  return true;
}

// Writes `*out` only on success, which lets TypedValue leave the caller's value alone after an
// error. Strings and chars take the text as written; numbers and booleans use the trimmed view.
HRESULT ParseTyped(const TypeInfo& type, const qvcom::Bstr& text, Variant* out) {
  const std::u16string_view trimmed = Trim(text.View());
  switch (type.kind) {
    case Kind::kString: *out = Variant(text); return qvcom::S_OK;
    case Kind::kNotImplemented: return qvcom::E_NOTIMPL;
    case Kind::kSigned:
    case Kind::kUnsigned: {
      bool negative = false, overflow = false;
      std::uint64_t magnitude = 0;
      if (!ParseInteger(trimmed, &negative, &magnitude, &overflow)) return qvcom::DISP_E_TYPEMISMATCH;
      if (overflow) return qvcom::DISP_E_OVERFLOW;
      if (type.kind == Kind::kUnsigned) {
        // "-0" passes as 0; "-1" is a well-formed number out of range, so it is an overflow and
        // not a type mismatch.
        if ((negative && magnitude != 0) || magnitude > type.max) return qvcom::DISP_E_OVERFLOW;
        switch (type.vt) {
          case qvcom::VT_UI1: *out = Variant::UI1(static_cast<std::uint8_t>(magnitude)); break;
          case qvcom::VT_UI2: *out = Variant::UI2(static_cast<std::uint16_t>(magnitude)); break;
          case qvcom::VT_UI4: *out = Variant::UI4(static_cast<std::uint32_t>(magnitude)); break;
          default: *out = Variant::UI8(magnitude); break;
        }
        return qvcom::S_OK;
      }
      // Largest magnitude allowed on this side of zero. For i1, min -128 gives 127 + 1 = 128, so
      // "-128" passes while "128" fails against 127. Adding 1 before negating matters for i8,
      // whose minimum has no positive counterpart in 64 bits.
      const std::uint64_t limit = negative ? static_cast<std::uint64_t>(-(type.min + 1)) + 1 : type.max;
      if (magnitude > limit) return qvcom::DISP_E_OVERFLOW;
      // Negates by way of magnitude - 1 for the same reason: 128 becomes -127 - 1 = -128, and
      // 9223372036854775808 becomes the i8 minimum. Zero is split off because 0 - 1 would wrap.
      const std::int64_t value = negative ? (magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1)
                                          : static_cast<std::int64_t>(magnitude);
      switch (type.vt) {
        case qvcom::VT_I1: *out = Variant::I1(static_cast<std::int8_t>(value)); break;
        case qvcom::VT_I2: *out = Variant::I2(static_cast<std::int16_t>(value)); break;
        case qvcom::VT_I4: *out = Variant(static_cast<std::int32_t>(value)); break;
        default: *out = Variant(value); break;
      }
      return qvcom::S_OK;
    }
    case Kind::kR4:
    case Kind::kR8:
    case Kind::kFixed: {
      const auto value = qvtext::ParseDouble(trimmed);
      if (!value || trimmed.empty()) return qvcom::DISP_E_TYPEMISMATCH;
      if (type.kind == Kind::kR8) {
        *out = Variant(*value);
        return qvcom::S_OK;
      }
      // r4 and fixed.14.4 are narrowed from the double. The local variant keeps `*out` unchanged
      // when ChangeType fails.
      Variant converted;
      const HRESULT hr = qvcom::ChangeType(converted, Variant(*value), type.vt);
      if (qvcom::Failed(hr)) return hr;
      *out = std::move(converted);
      return qvcom::S_OK;
    }
    case Kind::kBoolean:
      if (trimmed == u"1" || trimmed == u"true") {
        *out = Variant(true);
        return qvcom::S_OK;
      }
      if (trimmed == u"0" || trimmed == u"false") {
        *out = Variant(false);
        return qvcom::S_OK;
      }
      return qvcom::DISP_E_TYPEMISMATCH;
    case Kind::kChar:
      // Tested on the untrimmed text, so a single space is a valid char.
      if (text.Length() != 1) return qvcom::DISP_E_TYPEMISMATCH;
      *out = Variant::UI2(static_cast<std::uint16_t>(text.View()[0]));
      return qvcom::S_OK;
  }
  return qvcom::E_UNEXPECTED;
}

}  // namespace

// Null for a node that is no element and for an element without the attribute; TypedValue takes
// null as untyped.
qvcom::Bstr Node::DataType() const {
  if (!node_ || Type() != NodeType::kElement) return qvcom::Bstr();
  return GetAttributeNs(kDataTypesNamespace, u"dt");
}

// Accepts any name in kTypes, also one that TypedValue cannot convert. An unknown name, an empty
// handle or a node that is no element is refused before the tree is touched.
HRESULT Node::SetDataType(std::u16string_view type) const {
  if (!node_ || Type() != NodeType::kElement || !FindType(type)) return qvcom::E_INVALIDARG;
  // Reuse whatever prefix binds the namespace in scope; else declare "dt".
  xmlNodePtr n = detail::Access::Raw(*this);
  static const std::string uri = detail::ToUtf8(kDataTypesNamespace);
  xmlNsPtr ns = FindInScope(n, uri);
  // An attribute without a prefix is in no namespace, so a default declaration of the URI cannot
  // serve here.
  if (!ns || !ns->prefix) return SetAttributeNs(kDataTypesNamespace, u"dt:dt", type);
  // The prefix in scope is the one SetAttributeNs would find again by name.
  const detail::Utf8Text value(type);
  // xmlNewNsProp adds an attribute without looking for one of that name, so an existing one is
  // changed through SetAttributeNs.
  if (detail::FindAttributeNs(n, uri, "dt"))
    return SetAttributeNs(kDataTypesNamespace, detail::ToBstr(ns->prefix).Str() + u":dt", type);
  xmlAttrPtr attr = xmlNewNsProp(n, ns, BAD_CAST "dt", nullptr);
  if (!attr) return qvcom::E_OUTOFMEMORY;
  // The type name is one of a few short texts: kept once, in the document's
  // dictionary, as the parser keeps short attribute values.
  xmlNodePtr text = xmlNewDocText(n->doc, nullptr);
  if (!text) return qvcom::E_OUTOFMEMORY;
  xmlDictPtr dict = n->doc ? n->doc->dict : nullptr;
  // A dictionary string belongs to the dictionary, and libxml2 does not free it with the node;
  // without a dictionary the node owns a heap copy.
  text->content = dict ? const_cast<xmlChar*>(xmlDictLookup(dict, value.Get(), value.Size()))
                       : xmlStrndup(value.Get(), value.Size());
  // The text node was made apart from the attribute, so both directions of the link are set by
  // hand.
  text->parent = reinterpret_cast<xmlNodePtr>(attr);
  attr->children = attr->last = text;
  return qvcom::S_OK;
}

// `error` is optional and written only on failure; `*value` then keeps what it held.
HRESULT Node::TypedValue(qvcom::Variant* value, qvcom::Bstr* error) const {
  if (!value) return qvcom::E_POINTER;
  if (!node_) return qvcom::E_INVALIDARG;
  const qvcom::Bstr type = DataType();
  const qvcom::Bstr text = Text();
  if (type.IsNull()) {
    *value = Variant(text);
    return qvcom::S_OK;
  }
  const TypeInfo* info = FindType(type.View());
  // A parsed document can carry any type name, though SetDataType refuses unknown ones.
  HRESULT hr = info ? ParseTyped(*info, text, value) : qvcom::DISP_E_BADVARTYPE;
  if (qvcom::Failed(hr) && error) {
    if (!info) *error = qvcom::Bstr(u"Unknown datatype '" + type.Str() + u"'.");
    else if (hr == qvcom::E_NOTIMPL)
      *error = qvcom::Bstr(u"The datatype '" + type.Str() + u"' is not supported.");
    else
      *error = qvcom::Bstr(u"Error parsing '" + text.Str() + u"' as " + type.Str() + u" datatype.");
  }
  return hr;
}

}  // namespace qvxml
