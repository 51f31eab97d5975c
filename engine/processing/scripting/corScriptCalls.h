#pragma once
// What the engine needs of the option file's script: find a function by its
// name and call it. The script host implements it for the script of a run;
// the blocks call their advanced functions through it.
//
// Every instance carries a serial of its own, so that a function id found in
// one script is never used with another, even one created at the same
// address after the first was released.
#include <cstdint>
#include <span>

#include "compat/object/hresult.h"
#include "compat/object/variant.h"
#include "engine/foundation/util/utlBstring.h"

// The outcome of one call.
struct corScriptCallResult {
  // S_OK when the function ran; a failure code when it raised an error.
  qvcom::HRESULT code = qvcom::S_OK;
  // The function returned a string (and not some other type).
  bool isString = false;
  // The string returned; after a failure, the description of the error.
  utlBstring text;
};

class corScriptCalls {
 public:
  static constexpr std::int32_t kNoFunction = -1;

  corScriptCalls();
  virtual ~corScriptCalls() = default;
  corScriptCalls(const corScriptCalls&) = delete;
  corScriptCalls& operator=(const corScriptCalls&) = delete;

  std::uint64_t InstanceSerial() const { return serial_; }

  // The id of the script's function of that name, or kNoFunction.
  virtual std::int32_t FindFunction(const utlBstring& name) = 0;
  // Calls the function of that id with the arguments in their order. The
  // host may report a failure through the engine's message output itself;
  // the caller reports what it has not.
  virtual corScriptCallResult CallFunction(std::int32_t id, std::span<const qvcom::Variant> args) = 0;

 private:
  std::uint64_t serial_;
};
