#pragma once
// What the block map needs of a move block: a rapid move (BR) that the
// transformer splits into several positions writes its first NC block with
// its own template, and the linear-move block (LM) writes the rest, taking
// over the rapid block's pending position.
class corLinearizedMotion {
 public:
  virtual void TakeLinearizedState(corLinearizedMotion& source) = 0;

 protected:
  ~corLinearizedMotion() = default;
};
