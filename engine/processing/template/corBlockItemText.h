#pragma once
// A literal text of the option file. Without links it is written whenever
// its line is; with dependency 0 it also makes the line be written.
#include "engine/processing/template/corBlockItemSimpleBase.h"

class corBlockItemText : public corBlockItemSimpleBase {
 public:
  // In debug mode the text is escaped for the listing here, once: the
  // processing mode at the time the option file is read decides.
  corBlockItemText(utlSafePointer<corInfoOutput> output, utlSafePointer<corSharedData> shared,
                   const corBlockItemLinksCollection& links, const corBlockItemFlags& flags, const utlBstring& text);

  int GetKind() override { return kText; }
  int IsTrigger() override;
  int EvaluateLinks(int& firstPass) override;
  utlBstring& GetOutput() override { return State == kWritten ? Text : EmptyText; }

  const utlBstring& GetText() const { return Text; }

 private:
  utlBstring EmptyText;  // always empty
};
