/*
 * Returns an item to no links and default flags.
 */
#include "engine/processing/blocks/corBlockItemSimpleBase.h"

void corBlockItemSimpleBase::Reset() {
  corBlockItemBase::Reset();
  Links.LinkList.clear();
  Flags = corBlockItemFlags();
}
