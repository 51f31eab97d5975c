#pragma once
// What the option file says of a table: its texts and the layout settings
// that another table can take over through its configReference.
#include "engine/foundation/util/utlBstring.h"

struct corTableLayout {
  int outputHeading = 0;      // non-zero: the heading line is written
  utlBstring commentStart{};  // written at the start and end of every table line
  utlBstring commentEnd{};
  utlBstring horizontalSeparator{};  // repeated to draw separator lines; empty: none
  utlBstring verticalSeparator{};    // written between two cells
  utlBstring totalString{};          // written in front of the first column's total
};

struct corTableDefinition {
  utlBstring name{};
  utlBstring type{};      // "Tool Table" or "ToolPath Table"
  int viewAsComment = 0;  // kept; no text depends on it
  utlBstring heading{};
  utlBstring description{};      // kept; not written
  utlBstring configReference{};  // id of the table whose layout this one takes, or "none"
  corTableLayout layout{};
};
