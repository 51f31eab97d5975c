#pragma once
// Arrays of the automation kind: one or more dimensions, each with a lower
// bound and an element count. Elements are held as Variants of the array's
// element type (VT_VARIANT arrays hold any type).
#include <cstdint>
#include <memory>
#include <vector>

#include "compat/object/variant.h"

namespace qvcom {

struct ArrayBound {
  std::uint32_t count = 0;
  std::int32_t lower = 0;
};

class SafeArray {
 public:
  // Dimensions in order, the first one varying slowest.
  SafeArray(VARTYPE elementType, std::vector<ArrayBound> bounds);
  static std::unique_ptr<SafeArray> Vector(VARTYPE elementType, std::uint32_t count, std::int32_t lower = 0);

  VARTYPE ElementType() const { return elementType_; }
  std::uint32_t Dims() const { return static_cast<std::uint32_t>(bounds_.size()); }
  // Bounds of dimension `dim` (1-based, as automation numbers them).
  HRESULT LBound(std::uint32_t dim, std::int32_t* out) const;
  HRESULT UBound(std::uint32_t dim, std::int32_t* out) const;
  std::size_t TotalCount() const { return elements_.size(); }

  // Element access by one index per dimension (DISP_E_BADINDEX out of range).
  HRESULT GetElement(const std::vector<std::int32_t>& indices, Variant* out) const;
  // Stores a copy converted to the element type (DISP_E_TYPEMISMATCH when not possible).
  HRESULT PutElement(const std::vector<std::int32_t>& indices, const Variant& value);
  // 1-D shortcuts.
  HRESULT Get(std::int32_t index, Variant* out) const { return GetElement({index}, out); }
  HRESULT Put(std::int32_t index, const Variant& value) { return PutElement({index}, value); }

  // Changes the last (least significant) dimension; kept elements stay.
  HRESULT Redim(ArrayBound last);

  // Direct element storage in row-major order.
  const std::vector<Variant>& Elements() const { return elements_; }
  std::vector<Variant>& Elements() { return elements_; }

  std::unique_ptr<SafeArray> Clone() const { return std::make_unique<SafeArray>(*this); }
  friend bool operator==(const SafeArray& a, const SafeArray& b);

 private:
  HRESULT Offset(const std::vector<std::int32_t>& indices, std::size_t* out) const;
  VARTYPE elementType_;
  std::vector<ArrayBound> bounds_;
  std::vector<Variant> elements_;
};

}  // namespace qvcom
