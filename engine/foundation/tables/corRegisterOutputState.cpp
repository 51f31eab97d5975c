/*
 * Copies the members of a register that describe its value, its last output and its marks, and
 * writes them back when the object is destroyed. Pointers to members reach the protected fields
 * directly, while the marker of a coordinate goes through its own getter and setter. The object
 * must be built before the register is borrowed, and the register must outlive it, since only a
 * reference is kept.
 */
#include "engine/foundation/tables/corRegisterOutputState.h"

#include "engine/foundation/registers/corRegCoord.h"

namespace {

// The state sits in protected members of the register base; a class derived
// from it may name them as pointers to members of the base.
struct Fields : corRegBase {
  static constexpr auto valueType = &Fields::valueType_;
  static constexpr auto upToDate = &Fields::upToDate_;
  static constexpr auto outputValid = &Fields::outputValid_;
  static constexpr auto commitPending = &Fields::commitPending_;
  static constexpr auto initState = &Fields::initState_;
  static constexpr auto realValue = &Fields::realValue_;
  static constexpr auto realPrev = &Fields::realPrev_;
  static constexpr auto rawValue = &Fields::rawValue_;
  static constexpr auto rawPrev = &Fields::rawPrev_;
  static constexpr auto longValue = &Fields::longValue_;
  static constexpr auto longPrev = &Fields::longPrev_;
  static constexpr auto textValue = &Fields::textValue_;
  static constexpr auto textPrev = &Fields::textPrev_;
  static constexpr auto textChanged = &Fields::TextChanged;
};

}  // namespace

corRegisterOutputState::corRegisterOutputState(corRegBase& reg)
    : reg_(reg),
      valueType_(reg.*Fields::valueType),
      upToDate_(reg.*Fields::upToDate),
      outputValid_(reg.*Fields::outputValid),
      commitPending_(reg.*Fields::commitPending),
      initState_(reg.*Fields::initState),
      realValue_(reg.*Fields::realValue),
      realPrev_(reg.*Fields::realPrev),
      rawValue_(reg.*Fields::rawValue),
      rawPrev_(reg.*Fields::rawPrev),
      longValue_(reg.*Fields::longValue),
      longPrev_(reg.*Fields::longPrev),
      textValue_(reg.*Fields::textValue),
      textPrev_(reg.*Fields::textPrev) {
  // The cast gives null for a register that is not a coordinate. The marker is then 0 and stays
  // unused, because the destructor makes the same cast before setting it.
  const auto* coord = dynamic_cast<const corRegCoord*>(&reg);
  coordMarker_ = coord ? coord->GetMarker() : 0;
}

// Runs on normal scope exit and during stack unwinding alike. Destructors are noexcept by default,
// so an exception leaving any call made here would end the program.
corRegisterOutputState::~corRegisterOutputState() {
  reg_.*Fields::valueType = valueType_;
  reg_.*Fields::upToDate = upToDate_;
  reg_.*Fields::outputValid = outputValid_;
  reg_.*Fields::commitPending = commitPending_;
  reg_.*Fields::initState = initState_;
  reg_.*Fields::realValue = realValue_;
  reg_.*Fields::realPrev = realPrev_;
  reg_.*Fields::rawValue = rawValue_;
  reg_.*Fields::rawPrev = rawPrev_;
  reg_.*Fields::longValue = longValue_;
  reg_.*Fields::longPrev = longPrev_;
  // The saved texts can be moved because this object is ending. TextChanged is called only once
  // both are in place.
  reg_.*Fields::textValue = std::move(textValue_);
  reg_.*Fields::textPrev = std::move(textPrev_);
  (reg_.*Fields::textChanged)();
  if (auto* coord = dynamic_cast<corRegCoord*>(&reg_)) coord->SetMarker(coordMarker_);
}
