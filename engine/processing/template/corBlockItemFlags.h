#pragma once
// The output flags of a text or parameter item, as the option file gives
// them. -1 in dependency or outputToTape means: take the word format's.
#include <cstdint>

class corBlockItemFlags {
 public:
  corBlockItemFlags() = default;
  corBlockItemFlags(std::int32_t dependencyFlag, std::int32_t outputToTapeFlag, std::int32_t outputNextFlag,
                    std::int32_t globalFlag)
      : dependency(dependencyFlag), outputToTape(outputToTapeFlag), outputNext(outputNextFlag), global(globalFlag) {}
  virtual ~corBlockItemFlags() = default;

  // 0 the word alone makes its line be written; 1 only when changed; 2 never.
  std::int32_t dependency = -1;
  // 0 never written; 1 always; 2 when changed; 3 when changed, else the prefix alone.
  std::int32_t outputToTape = -1;
  // 1 the value counts as changed for the next block; 2 as already output.
  std::int32_t outputNext = 0;
  // 0: the local-workplane value is written; non-zero: the base value.
  std::int32_t global = 0;

  // The value set the register is read from: 1 local, 0 base.
  int ValueSet() const { return global == 0 ? 1 : 0; }
};
