#pragma once
// What the output writer needs of the block map: run the block of a command
// and give its text. The block map implements it.
#include "engine/foundation/util/utlBstring.h"

class corBlockBase;

class corBlockRunner {
 public:
  // Runs the block of `id` (the default block when no block has that id)
  // and makes `text` its NC text. With `wrap` 1 the text comes as a listing
  // division: <div blockCode="id"><pre>text</pre></div>. With `advanced` 1
  // the block's advanced script function answers when it has one. Errors are
  // reported through the message output and raised.
  virtual void RunBlock(const utlBstring& id, utlBstring& text, int wrap, int advanced) = 0;
  // RunBlock for a command whose block the caller has found already: `block`
  // is what the block map holds for `id`.
  virtual void RunFoundBlock(corBlockBase& /*block*/, const utlBstring& id, utlBstring& text, int wrap, int advanced) {
    RunBlock(id, text, wrap, advanced);
  }
  // RunFoundBlock for a command of the program itself (a non-empty id, no
  // listing division), the road every command takes. `id` may change while
  // the block runs.
  virtual void RunCommandBlock(corBlockBase& block, const utlBstring& id, utlBstring& text, int advanced) {
    const utlBstring own = id;
    RunFoundBlock(block, own, text, 0, advanced);
  }

 protected:
  ~corBlockRunner() = default;
};
