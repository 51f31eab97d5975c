#pragma once
// How a control's view gets a web view of the program's browser host for a
// window of its own (the popups' web dialogs): the host registers itself
// here, in the GTK library that the program and every view share, so views
// need not link WebKit's host. Without the host there is none.
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "compat/object/variant.h"

namespace qvgtk {

// One web view of the host with the bridge its pages reach the program
// through. It goes with its widget.
class WebPage {
 public:
  // The widget to put in a window, and the WebKitWebView inside it.
  virtual GtkWidget* Widget() const = 0;
  virtual GtkWidget* WebView() const = 0;
  // Calls a global function of the page without waiting; what it returns is
  // dropped. Values and objects travel as they do between pages and program.
  virtual qvcom::HRESULT PostFunction(const std::u16string& name, const std::vector<qvcom::Variant>& args) = 0;
  // A dialog page's window.dialogArguments, and its window.returnValue as
  // it last set it (empty when it never did).
  virtual void SetDialogArguments(const qvcom::Variant& arguments) = 0;
  virtual qvcom::Variant ReturnValue() const = 0;

 protected:
  ~WebPage() = default;
};

class WebPageHost {
 public:
  // A new web view in the host's context, related to no other view (its own
  // web process), its pages offering no window.external.
  virtual WebPage* NewWebPage() = 0;

 protected:
  ~WebPageHost() = default;
};

// The host while it exists (null for none).
void SetWebPageHost(WebPageHost* host);
WebPageHost* GetWebPageHost();

}  // namespace qvgtk
