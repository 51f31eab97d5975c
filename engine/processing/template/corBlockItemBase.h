#pragma once
// One word of a block's NC template: a parameter, a text, the block number,
// another command's text or an output table. When its block is evaluated,
// an item answers in this order: does it make its line worth writing
// (IsTrigger), is its output state settled once its links are known
// (EvaluateLinks), what does it write (GetOutput), and what must happen when
// its line is not written (SkipOutput).
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "engine/processing/messages/corInfoOutput.h"

class corBlockItemBase {
 public:
  enum Kind : int { kText = 0, kParam = 1, kNestedCmd = 2, kBlockNum = 3, kLongBlockNum = 4, kTable = 5 };
  // Output states, shared with the register that a parameter item writes.
  enum OutputState : int { kNotEvaluated = -1, kWaiting = 0, kWritten = 1, kPrefixOnly = 2, kNotWritten = 3 };

  corBlockItemBase(utlSafePointer<corInfoOutput> output, utlSafePointer<corSharedData> shared);
  virtual ~corBlockItemBase() = default;
  corBlockItemBase(const corBlockItemBase&) = delete;

  // Copies the fields of this base only.
  virtual void Assign(const corBlockItemBase& other);
  // Back to the empty item of its class.
  virtual void Reset();
  virtual void Clear() { Reset(); }
  virtual corBlockItemBase& operator=(const corBlockItemBase& other) {
    Assign(other);
    return *this;
  }

  virtual int GetKind() = 0;
  // Non-zero: the item makes its line be written.
  virtual int IsTrigger() = 0;
  // Settles the state; 0 means the item still waits for its links.
  virtual int EvaluateLinks(int& firstPass) = 0;
  // The text to write; valid until the item is written again.
  virtual utlBstring& GetOutput() = 0;
  // GetOutput's text appended to `line`, with the same effects; an item that
  // can write its word straight into the line replaces it.
  virtual void AppendOutput(utlBstring& line) { line += GetOutput(); }
  virtual int& SetState(const int& state);
  virtual int& GetState();
  // Called on the items of a line that is not written.
  virtual void SkipOutput() {}

 protected:
  bool IsDebugMode() const { return SharedData && SharedData->ProcessingMode == corProcessingMode::kDebug; }

  utlSafePointer<corInfoOutput> InfoOutput;
  utlSafePointer<corSharedData> SharedData;
  utlBstring Text;
  int State = kNotEvaluated;
};
