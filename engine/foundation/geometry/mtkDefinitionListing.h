#pragma once
// The machine-tool definition listing: a chain written back as a definition
// document that the definition reader turns into the same joints. It is a
// normalised form, not a copy of the file that was read:
//   machine
//     table_attach_point   (the TABLE joint's point)
//     head_attach_point    (the GAUGE_FACE joint's point and direction)
//     machine_part         (the fixed parts' models: STATIC_BITS and BASE_FRAME)
//     machine_part ... machine_part NAME="table"   (the table axes, outermost first)
//     machine_part ... machine_part NAME="head"    (the head axes, outermost first)
// PIVOT is not written: the reader derives it again.
#include "compat/object/hresult.h"

class mtkKinematicChain;
namespace qvxml {
class Document;
}

// Replaces `document` with the chain's definition document. S_OK.
qvcom::HRESULT WriteDefinitionDocument(qvxml::Document& document, const mtkKinematicChain& chain);
