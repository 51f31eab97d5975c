#pragma once
// The XML layer in one include: documents and nodes (DOM with XPath),
// the streaming reader and schema validation.
#include "compat/xml/document.h"
#include "compat/xml/error.h"
#include "compat/xml/node.h"
#include "compat/xml/sax.h"
#include "compat/xml/schema.h"
