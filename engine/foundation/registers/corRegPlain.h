#pragma once
// The two kinds that keep the base behaviour: the plain register and the
// register bound to a machine or workplane axis.
#include "engine/foundation/registers/corRegEnum.h"

// Kind 0: typed by the register map at creation, or left untyped when a
// lookup creates it until the option file types it. An untyped one may still
// become a label register when the option file declares a group of its id;
// it changes in place, so that every pointer to it stays valid. It derives
// from corRegEnum only for that: GetKind tells which of the two it is.
class corRegister : public corRegEnum {
 public:
  corRegister(const utlBstring& id, utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output)
      : corRegEnum(Untyped{}, id, shared, output) {}
  int GetKind() override { return isLabel_ ? 4 : 0; }

  // Becomes a label register without labels, bound to the format, prefix and
  // postfix it had, as a new label register bound to them would be. The
  // caller has checked that it has no value type.
  void BecomeLabelRegister();

  void SetString(const utlBstring& text) override;
  void SetStringView(std::u16string_view text) override;
  void SetReal(double value, int decimals, int which) override;
  void SetLong(std::int32_t value) override;
  std::int32_t GetLong() override;
  double GetReal(int which) override;
  utlBstring GetStringForOutput() override;
  utlBstring GetText() override;

 private:
  bool isLabel_ = false;
};

// Kind 6: a real register that carries the name of the axis it is bound to.
class corRegDynamic : public corRegBase {
 public:
  corRegDynamic(const utlBstring& id, utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output)
      : corRegBase(id, shared, output) {
    DefineType(kReal);
  }
  int GetKind() override { return 6; }

  utlBstring AxisName;  // the option file's "axis" or "wp-axis"
};
