#pragma once
// Label registers: the value is one label out of a fixed table, and the word
// written for it is the label's output text. Kind 4 holds the option file's
// groups and the built-in states; kind 8 holds the switches of the
// controller model, whose changes the automatic coordinate control follows.
#include <map>

#include "engine/foundation/registers/corRegBase.h"

class corRegEnum : public corRegBase {
 public:
  corRegEnum(const utlBstring& id, utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output);
  int GetKind() override { return 4; }

  // Adds a label or replaces the output text of one that is there.
  void SetLabelValue(const utlBstring& label, const utlBstring& outputText);
  const std::map<utlBstring, utlBstring>& Labels() const { return labels_; }

  // Selects a label; a label not in the table is error 41.
  void SetString(const utlBstring& label) override;
  // The same without copying the label while it is one already selected or known.
  void SetStringView(std::u16string_view label) override;
  void SetReal(double value, int decimals, int which) override;
  void SetLong(std::int32_t value) override;
  std::int32_t GetLong() override;
  double GetReal(int which) override;
  // The output text of the selected label, which becomes the last output.
  utlBstring GetStringForOutput() override;
  // As GetStringForOutput, but the label itself.
  utlBstring GetText() override;

 protected:
  struct Untyped {};
  // A register that is not a label register yet (see corRegister).
  corRegEnum(Untyped, const utlBstring& id, utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output)
      : corRegBase(id, shared, output) {}
  // The state of a label register just constructed: no labels, empty text.
  void RestartAsLabelRegister();

 private:
  // SetString of a label in its final form.
  void SelectLabel(std::u16string_view label);
  // Error 41 unless the label is in the table; else it becomes the known
  // label. Out of line: selecting the known label again needs none of it.
  [[gnu::noinline]] void KnowLabel(std::u16string_view label);
  // The label becomes the value. Out of line, as the known label's and the
  // tool option's roads: the same label again needs none of their stack.
  [[gnu::noinline]] void TakeLabel(std::u16string_view label);
  [[gnu::noinline]] void SelectInAnyCase(std::u16string_view text);
  // Marks the selected label output and returns its table entry.
  std::map<utlBstring, utlBstring>::const_iterator OutputLabel();

  std::map<utlBstring, utlBstring> labels_;
  // The last text found among the labels: labels are only ever added, so
  // it stays one, and selecting it again needs no search of the table.
  utlBstring knownLabel_;
  bool hasKnownLabel_ = false;
  // Whether this is TO, whose labels are taken in any case; the id stays.
  const bool attachOption_ = GetId() == u"TO";
};

class corRegContrModel : public corRegEnum {
 public:
  using corRegEnum::corRegEnum;
  int GetKind() override { return 8; }

  // Selects the label, then tells the shared state that the model changed.
  void SetString(const utlBstring& label) override;
  void SetStringView(std::u16string_view label) override { corRegBase::SetStringView(label); }
};
