#pragma once
// The message catalogue: the user interface's numbered texts, shared by the
// graphical program and the batch program. The pages fetch a text by its id;
// the batch program hands the same texts to the interface scripts.
#include <cstdint>
#include <span>

#include "engine/foundation/util/utlInfoOutput.h"

struct cntCatalogueEntry {
  std::uint32_t id;
  const char16_t* text;  // English; also the key of its translation
};

// Namespaces that the option files bind to the prefixes xsl and oe. The
// batch program declares the same oe namespace in its XML documents.
inline constexpr char16_t kXslNamespace[] = u"http://www.w3.org/1999/XSL/Transform";
inline constexpr char16_t kOptionEditorNamespace[] = u"http://www.orvanta.com";

// Every entry, in ascending id order. Ids that are missing hold no text.
std::span<const cntCatalogueEntry> cntCatalogueEntries();

// Adds every entry to a reporting object's message table, in ascending id
// order, each localized through the object's locale link as it is added.
void cntFillMessageCatalogue(utlInfoOutput& output);
