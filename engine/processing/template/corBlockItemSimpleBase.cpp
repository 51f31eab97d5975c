/*
 * Clears links and flags along with the base's text and state.
 */
#include "engine/processing/template/corBlockItemSimpleBase.h"

void corBlockItemSimpleBase::Reset() {
  corBlockItemBase::Reset();
  Links.LinkList.clear();
  Flags = corBlockItemFlags();
}
