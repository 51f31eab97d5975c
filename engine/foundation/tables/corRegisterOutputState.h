#pragma once
// A table column borrows its register to format each cell: the value goes
// in, the register formats it, and the register must then be exactly as it
// was, value, last output, output marks and initialisation state alike, so
// that the NC words written after the table are decided as if no table had
// been printed. This object saves that state on construction and puts it
// back on destruction, also when the formatting raised.
#include <cstdint>

#include "compat/object/variant.h"
#include "engine/foundation/registers/corRegBase.h"
#include "engine/foundation/util/utlBstring.h"

class corRegisterOutputState {
 public:
  explicit corRegisterOutputState(corRegBase& reg);
  ~corRegisterOutputState();
  corRegisterOutputState(const corRegisterOutputState&) = delete;
  corRegisterOutputState& operator=(const corRegisterOutputState&) = delete;

 private:
  corRegBase& reg_;
  qvcom::VARTYPE valueType_;
  int upToDate_;
  int outputValid_;
  int commitPending_;
  int initState_;
  double realValue_, realPrev_, rawValue_, rawPrev_;
  std::int32_t longValue_, longPrev_;
  utlBstring textValue_, textPrev_;
  int coordMarker_;  // the assignment marker of a coordinate register
};
