#pragma once
// The moves of a probing cycle. A probing move has a search start point S
// (X Y Z), a probing target point B (BX BY BZ), a contact point C (CX CY CZ)
// at distance DA from S along the search direction V (VI VJ VK), and B at
// distance DC from C. The touch move (OT) is given S and B; the composite
// move (OC) is given C and V. Before their text is made, both carry their
// points and direction through the transformer.
//
// While DB reads "OFF" a composite move goes out as a move to S (OS)
// followed by a touch move (OT), which keeps what the composite move derived.
#include "engine/processing/template/corBlockBase.h"

class corBlockProbTouchMove : public corBlockBase {
 public:
  using corBlockBase::corBlockBase;

  // Derives V and C from S and B; error 83 when S and B coincide.
  void OnCommand() override;
  utlBstring BeginOutput() override;
};

class corBlockProbCompositeMove : public corBlockBase {
 public:
  using corBlockBase::corBlockBase;

  // Derives S and B from C and V.
  void OnCommand() override;
  int HasRedirect() override { return 1; }
  // The own code, or "OS_OT" while composite moves are off; a local
  // workplane switch goes first.
  utlBstring GetRedirect(const utlBstring& code) override;
  utlBstring BeginOutput() override;
};
