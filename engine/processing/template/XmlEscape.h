#pragma once
// The debug listing is HTML: the characters that markup treats specially are
// written as entities in the NC words and texts that go into it.
#include "engine/foundation/util/utlBstring.h"

// & < > ' and the double quote become &amp; &lt; &gt; &apos; &quot;.
void XmlEscape(utlBstring& text);
