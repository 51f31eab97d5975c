/*
 * Gives a register its new value from a literal or from another register of the same type;
 * failures are reported and then thrown, so the caller never goes on with a value that was
 * refused.
 */
#include "engine/processing/template/corBlockItemNewVal.h"

#include "engine/foundation/util/utlReportedError.h"

void corBlockItemNewVal::Reset() {
  // Outside 1 to 4, so ApplyTo leaves its target untouched.
  Type = -1;
  SourceRegister = nullptr;
  Value.clear();
}

void corBlockItemNewVal::Assign(corRegBase& target) const {
  switch (Type) {
    case 1:
    case 3: target.SetFromTypedText(Value); break;
    case 2:
    case 4:
      if (!SourceRegister) Fail(22, u"Parameter used is not initialised");
      TakeValueOf(*SourceRegister, target);
      break;
    default: break;
  }
}

void corBlockItemNewVal::TakeValueOf(corRegBase& source, corRegBase& target) const {
  // Nothing is converted: even a VT_I4 source for a VT_R8 target ends in error 71.
  if (source.GetValueType() != target.GetValueType()) {
    const utlBstring value = source.GetAsVariant(1).ToBstr();
    Fail(71, u"Type mismatch. Value '%4' (type '%3') assigned to parameter %pr(%1)% with type '%2'",
         target.GetId().c_str(), target.GetTypeName().c_str(), source.GetTypeName().c_str(), value.c_str());
  }
  switch (source.GetValueType()) {
    case qvcom::VT_I4: target.SetLong(source.GetLong()); break;
    case qvcom::VT_R8: target.SetReal(source.GetReal(0), target.GetDecimals(), 0); break;
    case qvcom::VT_BSTR: target.SetString(source.GetString(1)); break;
    default: Fail(22, u"Parameter used is not initialised");
  }
}

void corBlockItemNewVal::Fail(int number, const char16_t* format, const char16_t* a1, const char16_t* a2,
                              const char16_t* a3, const char16_t* a4) const {
  // Without a message output the report is dropped, but the throw still ends the assignment.
  if (InfoOutput) InfoOutput->Error(0, number, format, a1, a2, a3, a4);
  throw utlReportedError();
}
