#pragma once
// The motion mode (MM): prepares the feed rate F for the moves that follow.
// Rapid motion ("RAP") takes the rapid feed RS as a whole number and makes
// F rapid; any other mode makes F a cutting feed again: the one programmed
// before the rapid unless a feed was programmed since, capped by its maximum.
#include "engine/foundation/registers/corLabelReading.h"
#include "engine/foundation/registers/corRegRate.h"
#include "engine/processing/template/corBlockBase.h"

class corBlockMotionMode : public corBlockBase {
 public:
  corBlockMotionMode(utlSafePointer<corRegisterMap> registerMap, utlSafePointer<corWordFormatMap> wordFormats,
                     utlSafePointer<corWPTransform> transform, utlSafePointer<corSharedData> shared,
                     utlSafePointer<corInfoOutput> output);

  void BeforeEvaluate() override;

 private:
  utlSafePointer<corRegBase> Mode;       // MM
  corLabelReading Rapid{u"RAP"};         // whether MM reads "RAP", once per change of its text
  utlSafePointer<corRegBase> RapidFeed;  // RS
  corRegRate* Feed = nullptr;            // F
};
