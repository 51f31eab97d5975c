/*
 * Judges an item by its linked registers; the line's parameters must be asked for their trigger
 * first, since that stamps CheckSerial.
 */
#include "engine/processing/template/corBlockItemLink.h"

int corBlockItemLinksCollection::LinksResult(int lineCounter) const {
  int result = 1;
  for (const corBlockItemLink& link : LinkList) {
    const corRegBase& linked = *link.Register;
    // A parameter that is not in this line counts as not written.
    if (linked.CheckSerial != lineCounter) {
      if (link.Sign == 1) return 3;
      continue;
    }
    switch (linked.WrittenMark) {
      case -1:
      // No return yet: a later link can still turn waiting into 3.
      case 0: result = 0; break;
      case 1:
        if (link.Sign == 0) return 3;
        break;
      case 2:
      case 3:
        if (link.Sign == 1) return 3;
        break;
      default: return 3;
    }
  }
  return result;
}
