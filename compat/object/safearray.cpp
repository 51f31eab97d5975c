/*
 * Implements multi-dimensional arrays over one flat vector of Variants in row-major order. Element
 * reads and writes go through Offset, which checks the indices against the bounds and turns them
 * into a position. The vector's length must stay equal to the product of the dimension counts, so
 * the constructor and Redim change bounds and elements together.
 */
#include "compat/object/safearray.h"

namespace qvcom {
namespace {

Variant DefaultElement(VARTYPE vt) {
  Variant v;
  // VT_VARIANT elements stay empty, since such an array has no single type to convert to.
  if (vt != VT_VARIANT && vt != VT_EMPTY) ChangeType(v, Variant(), vt);  // zero, false or ""
  return v;
}

std::size_t CountOf(const std::vector<ArrayBound>& bounds) {
  // An array without dimensions holds no elements, although an empty product would be 1. Counts
  // {2, 3} give 6, and a zero in any dimension gives 0.
  std::size_t n = bounds.empty() ? 0 : 1;
  for (const auto& b : bounds) n *= b.count;
  return n;
}

}  // namespace

// The count is taken from the member bounds_, not from the parameter, which has been moved from by
// then. This relies on bounds_ being declared before elements_.
SafeArray::SafeArray(VARTYPE elementType, std::vector<ArrayBound> bounds)
    : elementType_(elementType), bounds_(std::move(bounds)), elements_(CountOf(bounds_), DefaultElement(elementType)) {}

std::unique_ptr<SafeArray> SafeArray::Vector(VARTYPE elementType, std::uint32_t count, std::int32_t lower) {
  return std::make_unique<SafeArray>(elementType, std::vector<ArrayBound>{{count, lower}});
}

HRESULT SafeArray::LBound(std::uint32_t dim, std::int32_t* out) const {
  if (!out) return E_POINTER;
  if (dim < 1 || dim > bounds_.size()) return DISP_E_BADINDEX;
  *out = bounds_[dim - 1].lower;
  return S_OK;
}

HRESULT SafeArray::UBound(std::uint32_t dim, std::int32_t* out) const {
  if (!out) return E_POINTER;
  if (dim < 1 || dim > bounds_.size()) return DISP_E_BADINDEX;
  // The sum is done in 64 bits because lower is signed and count unsigned. Lower 1 with count 2
  // gives 2; a count of 0 gives lower - 1, one below the lower bound.
  const auto& b = bounds_[dim - 1];
  *out = static_cast<std::int32_t>(static_cast<std::int64_t>(b.lower) + b.count - 1);
  return S_OK;
}

HRESULT SafeArray::Offset(const std::vector<std::int32_t>& indices, std::size_t* out) const {
  if (indices.size() != bounds_.size()) return DISP_E_BADINDEX;
  std::size_t offset = 0;
  for (std::size_t d = 0; d < bounds_.size(); ++d) {
    // Widened so that subtracting a negative lower bound from a large index cannot overflow before
    // the range check.
    const std::int64_t rel = static_cast<std::int64_t>(indices[d]) - bounds_[d].lower;
    if (rel < 0 || rel >= static_cast<std::int64_t>(bounds_[d].count)) return DISP_E_BADINDEX;
    // Each step scales what is there by the current count and adds the next index. With counts {2,
    // 3} and lower bounds 0, indices {1, 2} give 0 * 2 + 1 = 1 and then 1 * 3 + 2 = 5.
    offset = offset * bounds_[d].count + static_cast<std::size_t>(rel);
  }
  *out = offset;
  return S_OK;
}

HRESULT SafeArray::GetElement(const std::vector<std::int32_t>& indices, Variant* out) const {
  if (!out) return E_POINTER;
  std::size_t at = 0;
  if (HRESULT hr = Offset(indices, &at); Failed(hr)) return hr;
  *out = elements_[at];
  return S_OK;
}

HRESULT SafeArray::PutElement(const std::vector<std::int32_t>& indices, const Variant& value) {
  std::size_t at = 0;
  if (HRESULT hr = Offset(indices, &at); Failed(hr)) return hr;
  if (elementType_ == VT_VARIANT) {
    elements_[at] = value;
    return S_OK;
  }
  // Converted into a temporary, so a failed conversion leaves the old element in place.
  Variant converted;
  if (HRESULT hr = ChangeType(converted, value, elementType_); Failed(hr)) return hr;
  elements_[at] = std::move(converted);
  return S_OK;
}

HRESULT SafeArray::Redim(ArrayBound last) {
  if (bounds_.empty()) return E_INVALIDARG;
  if (bounds_.size() == 1) {
    // Elements keep their position, not their index: if lower goes from 0 to 1, the element
    // formerly at 0 is now reached at 1.
    bounds_[0] = last;
    elements_.resize(last.count, DefaultElement(elementType_));
    return S_OK;
  }
  // Row-major with the last dimension fastest: rebuild each row.
  const std::uint32_t oldCount = bounds_.back().count;
  std::size_t rows = 1;
  for (std::size_t d = 0; d + 1 < bounds_.size(); ++d) rows *= bounds_[d].count;
  // A new vector is needed because changing the row length moves the later rows. Going from counts
  // {2, 2} to {2, 3}, element {1, 1} moves from position 3 to position 4.
  std::vector<Variant> resized;
  resized.reserve(rows * last.count);
  for (std::size_t r = 0; r < rows; ++r)
    for (std::uint32_t c = 0; c < last.count; ++c)
      resized.push_back(c < oldCount ? std::move(elements_[r * oldCount + c]) : DefaultElement(elementType_));
  bounds_.back() = last;
  elements_ = std::move(resized);
  return S_OK;
}

bool operator==(const SafeArray& a, const SafeArray& b) {
  // Shape is part of equality: the same elements under a different lower bound compare unequal.
  if (a.elementType_ != b.elementType_ || a.bounds_.size() != b.bounds_.size()) return false;
  for (std::size_t d = 0; d < a.bounds_.size(); ++d)
    if (a.bounds_[d].count != b.bounds_[d].count || a.bounds_[d].lower != b.bounds_[d].lower) return false;
  return a.elements_ == b.elements_;
}

}  // namespace qvcom
