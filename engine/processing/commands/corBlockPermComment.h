#pragma once
// The permanent comment (PC): the block's own line followed by the text of
// register PC, as the CAM wrote it (the user's way to write raw NC). A text
// that begins with % is written too, but warned of once per run: a control
// takes such a line for the end of the program.
#include "engine/processing/template/corBlockBase.h"

class corBlockPermComment : public corBlockBase {
 public:
  corBlockPermComment(utlSafePointer<corRegisterMap> registerMap, utlSafePointer<corWordFormatMap> wordFormats,
                      utlSafePointer<corWPTransform> transform, utlSafePointer<corSharedData> shared,
                      utlSafePointer<corInfoOutput> output);

  utlBstring& EvaluateItems() override;

  // The warning of a line that begins with %.
  static constexpr int kTapeMarkWarning = 17;

 private:
  void WarnOfTapeMark();

  utlSafePointer<corRegBase> Comment;  // PC
  bool tapeMarkWarned_ = false;
};
