/*
 * Settles whether a literal text is written: the trigger query resets its state, then link
 * evaluation either waits or stores the links' verdict, which decides whether GetOutput gives the
 * text.
 */
#include "engine/processing/template/corBlockItemText.h"

#include "engine/processing/template/XmlEscape.h"

corBlockItemText::corBlockItemText(utlSafePointer<corInfoOutput> output, utlSafePointer<corSharedData> shared,
                                   const corBlockItemLinksCollection& links, const corBlockItemFlags& flags,
                                   const utlBstring& text)
    : corBlockItemSimpleBase(output, shared, links, flags) {
  Text = text;
  if (IsDebugMode()) XmlEscape(Text);
}

int corBlockItemText::IsTrigger() {
  State = kNotEvaluated;
  return static_cast<int>(!HasLinks() && Flags.dependency == 0);
}

int corBlockItemText::EvaluateLinks(int& firstPass) {
  // No verdict is asked for in the first pass.
  if ((firstPass != 0) && HasLinks()) return State = kWaiting;
  return State = Links.LinksResult(LineCounter());
}
