#pragma once
// A linear-move block as an option file gives one: block number, G1, the
// three coordinates X, Y, Z (written when changed) and the feed rate F, run
// for a new target each time as the processors run a move command: the
// target goes through the transformer double, which answers it as the one
// position of the move.
#include "engine/processing/testing/BlockEngine.h"

namespace qvtest {

class MoveBlock {
 public:
  MoveBlock() {
    e.Bind(u"X", Modal(3), u"X");
    e.Bind(u"Y", Modal(3), u"Y");
    e.Bind(u"Z", Modal(3), u"Z");
    e.RealParameter(u"feed", Modal(0), u"F").SetReal(500, 0, 0);
    e.Block(u"LM", {e.BlockNumber(), e.Text(u"G1"), e.Param(u"X"), e.Param(u"Y"), e.Param(u"Z"), e.Param(u"feed")});
    out.reserve(256);
    x = e.Register(u"X");
    y = e.Register(u"Y");
    z = e.Register(u"Z");
    move = e.blocks.Find(u"LM").get();
    e.transformer->EnableCallLog(false);  // the log would allocate
  }

  // The NC text of the move to (i, i / 2, 1).
  const utlBstring& Move(int i) {
    x->SetReal(i, 3, 0);
    y->SetReal(i / 2.0, 3, 0);
    z->SetReal(1, 3, 0);
    out.clear();
    move->OnCommand();
    e.blocks.RunBlock(u"LM", out, 0, 1);
    return out;
  }

  BlockEngine e;
  utlBstring out;
  corRegBase *x, *y, *z;
  corBlockBase* move;
};

}  // namespace qvtest
