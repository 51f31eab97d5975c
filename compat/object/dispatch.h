#pragma once
// Late-bound calls by name: how scripts and loosely coupled components call
// an object's methods and properties. Arguments travel in natural order
// (first argument first).
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compat/object/bstr.h"
#include "compat/object/unknown.h"
#include "compat/object/variant.h"

namespace qvcom {

using DISPID = std::int32_t;
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;

enum : std::uint16_t {
  DISPATCH_METHOD = 1,
  DISPATCH_PROPERTYGET = 2,
  DISPATCH_PROPERTYPUT = 4,
  DISPATCH_PROPERTYPUTREF = 8,
};

// What a script engine learns of an object's members before it runs code
// against it, as type information told it: each member's name and id and the
// kinds of access it answers (DISPATCH_METHOD, DISPATCH_PROPERTYGET and
// DISPATCH_PROPERTYPUT bits). A script needs it to offer an object's members
// as global names and to tell a method, which it calls, from a property,
// which it reads.
struct MemberInfo {
  std::u16string name;
  DISPID id = 0;
  std::uint16_t kinds = 0;
};
struct TypeInfo {
  std::vector<MemberInfo> members;
};

// Filled by a member that fails with DISP_E_EXCEPTION.
struct ExcepInfo {
  Bstr source;
  Bstr description;
  HRESULT code = S_OK;
};

struct IDispatch : IUnknown {
  static constexpr IID iid = MakeGuid("{00020400-0000-0000-C000-000000000046}");
  using Base = IUnknown;
  // Member names match without regard to ASCII case, as script languages expect.
  virtual HRESULT GetIDOfName(std::u16string_view name, DISPID* id) = 0;
  // For a property put, the new value is the last argument.
  virtual HRESULT Invoke(DISPID id, std::uint16_t flags, std::span<Variant> args, Variant* result,
                         ExcepInfo* excep) = 0;
  // The description of the object's members: one for all objects of a class,
  // alive as long as the program (its address tells classes apart).
  // E_NOTIMPL when the object does not describe itself.
  virtual HRESULT GetTypeInfo(const TypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
};

// Calls a member by name; DISP_E_UNKNOWNNAME when the object has none.
HRESULT InvokeByName(IDispatch* target, std::u16string_view name, std::uint16_t flags, std::span<Variant> args,
                     Variant* result, ExcepInfo* excep = nullptr);
HRESULT CallMethod(IDispatch* target, std::u16string_view name, std::vector<Variant> args, Variant* result = nullptr);
HRESULT GetProperty(IDispatch* target, std::u16string_view name, Variant* result);
HRESULT PutProperty(IDispatch* target, std::u16string_view name, const Variant& value);

// A table of an object's late-bound members. A class builds one table (once)
// and answers IDispatch from it through DispatchObject below.
template <class T>
class DispatchTable {
 public:
  using Handler = std::function<HRESULT(T& self, std::span<Variant> args, Variant* result)>;

  struct Member {
    std::u16string name;
    DISPID id = 0;
    Handler method, get, put;
  };

  // Adds or extends the member `name` with the given id.
  DispatchTable& Method(std::u16string name, DISPID id, Handler h) {
    return Add(std::move(name), id, DISPATCH_METHOD).method = std::move(h), *this;
  }
  DispatchTable& Get(std::u16string name, DISPID id, Handler h) {
    return Add(std::move(name), id, DISPATCH_PROPERTYGET).get = std::move(h), *this;
  }
  DispatchTable& Put(std::u16string name, DISPID id, Handler h) {
    return Add(std::move(name), id, DISPATCH_PROPERTYPUT).put = std::move(h), *this;
  }

  HRESULT IdOf(std::u16string_view name, DISPID* id) const {
    if (!id) return E_POINTER;
    for (const auto& m : members_)
      if (EqualsNoCase(m.name, name)) {
        *id = m.id;
        return S_OK;
      }
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }

  HRESULT Invoke(T& self, DISPID id, std::uint16_t flags, std::span<Variant> args, Variant* result) const {
    const Member* m = nullptr;
    for (const auto& cand : members_)
      if (cand.id == id) {
        m = &cand;
        break;
      }
    if (!m) return DISP_E_MEMBERNOTFOUND;
    Variant scratch;
    Variant* out = result ? result : &scratch;
    if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) && m->put) return m->put(self, args, out);
    // Script engines ask for "method or get" on a plain call.
    if ((flags & DISPATCH_METHOD) && m->method) return m->method(self, args, out);
    if ((flags & DISPATCH_PROPERTYGET) && m->get) return m->get(self, args, out);
    if ((flags & DISPATCH_PROPERTYGET) && m->method) return m->method(self, args, out);
    if ((flags & DISPATCH_METHOD) && m->get) return m->get(self, args, out);
    return DISP_E_MEMBERNOTFOUND;
  }

  const std::vector<Member>& Members() const { return members_; }
  const TypeInfo& Info() const { return info_; }

 private:
  static bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      char16_t x = a[i], y = b[i];
      if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
      if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
      if (x != y) return false;
    }
    return true;
  }
  Member& Add(std::u16string name, DISPID id, std::uint16_t kind) {
    for (std::size_t i = 0; i < members_.size(); ++i)
      if (members_[i].id == id) {
        info_.members[i].kinds |= kind;
        return members_[i];
      }
    info_.members.push_back(MemberInfo{name, id, kind});
    members_.push_back(Member{std::move(name), id, {}, {}, {}});
    return members_.back();
  }
  std::vector<Member> members_;
  TypeInfo info_;  // parallel to members_
};

// A reference-counted object whose IDispatch members (of every listed
// interface that derives from IDispatch) come from the static table
// `Derived::DispatchMembers()`.
template <class Derived, class... Interfaces>
class DispatchObject : public ComObject<Interfaces...> {
 public:
  HRESULT GetIDOfName(std::u16string_view name, DISPID* id) override {
    return Derived::DispatchMembers().IdOf(name, id);
  }
  HRESULT Invoke(DISPID id, std::uint16_t flags, std::span<Variant> args, Variant* result, ExcepInfo*) override {
    return Derived::DispatchMembers().Invoke(static_cast<Derived&>(*this), id, flags, args, result);
  }
  HRESULT GetTypeInfo(const TypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = &Derived::DispatchMembers().Info();
    return S_OK;
  }
};

// Argument helpers for table handlers: fetch argument `index` converted to a
// type, or the default when it is missing (or an empty optional value).
HRESULT ArgInt(std::span<Variant> args, std::size_t index, std::int32_t* out,
               std::optional<std::int32_t> fallback = {});
HRESULT ArgDouble(std::span<Variant> args, std::size_t index, double* out, std::optional<double> fallback = {});
HRESULT ArgString(std::span<Variant> args, std::size_t index, Bstr* out, std::optional<Bstr> fallback = {});
HRESULT ArgBool(std::span<Variant> args, std::size_t index, bool* out, std::optional<bool> fallback = {});

}  // namespace qvcom
