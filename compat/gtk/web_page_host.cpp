/*
 * Holds one borrowed host pointer, null until the setter stores one.
 */
#include "compat/gtk/web_page_host.h"

namespace qvgtk {
namespace {

WebPageHost* theHost = nullptr;

}  // namespace

void SetWebPageHost(WebPageHost* host) { theHost = host; }

WebPageHost* GetWebPageHost() { return theHost; }

}  // namespace qvgtk
