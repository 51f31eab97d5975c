#pragma once
// The DOM as objects with late-bound members: how scripts walk the program
// model and the option file. The members are those scripts use, behaving as
// MSXML's do:
//   every node and the document: nodeName, baseName, text, nodeTypedValue,
//     xml, childNodes, firstChild, nextSibling, parentNode, attributes
//     (null but for elements), selectSingleNode(xpath), selectNodes(xpath),
//     getAttribute(name) (elements only; null when absent); the document
//     also documentElement;
//   node lists (childNodes, selectNodes): length, item(index), nextNode();
//   attributes: length, item(index), getNamedItem(name), nextNode(). As in
//     MSXML, an element's namespace declarations count among its attributes
//     (here first, in the order the element holds them).
// A member that fails leaves its description in the thread's error
// information. The same node or document always gives the same object, so
// nodes compare in a script as they did.
//
// The document's object (document_object.h) is the one these objects give
// for the document node.
#include "compat/object/dispatch.h"
#include "compat/xml/node.h"

namespace qvxml {

// The object of `node`; null for a null node.
qvcom::ComPtr<qvcom::IDispatch> MakeNodeObject(const Node& node);

}  // namespace qvxml
