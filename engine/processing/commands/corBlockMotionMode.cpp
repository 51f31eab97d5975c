#include "engine/processing/commands/corBlockMotionMode.h"

corBlockMotionMode::corBlockMotionMode(utlSafePointer<corRegisterMap> registerMap,
                                       utlSafePointer<corWordFormatMap> wordFormats,
                                       utlSafePointer<corWPTransform> transform, utlSafePointer<corSharedData> shared,
                                       utlSafePointer<corInfoOutput> output)
    : corBlockBase(registerMap, wordFormats, transform, shared, output),
      Mode(registerMap->GetRegister(u"MM")),
      RapidFeed(registerMap->GetRegister(u"RS")),
      Feed(dynamic_cast<corRegRate*>(registerMap->GetRegister(u"F").get())) {}

void corBlockMotionMode::BeforeEvaluate() {
  if (!Feed) return;
  if (Rapid.Reads(*Mode)) {
    // RS becomes the requested value, clamped by the rapid state that F had
    // before this command.
    Feed->EnterRapid(RapidFeed->GetReal(0));
    return;
  }
  // The cut after a rapid is fed at the feed programmed for cutting, not at
  // the rapid rate.
  Feed->LeaveRapid();
  // A maximum of 0 is no cap, as the clamp of F's assignments has it.
  const double maximum = Feed->GetMaximumCutting();
  if (maximum > 0.0 && maximum < Feed->GetReal(0)) Feed->corRegBase::SetReal(maximum, Feed->GetDecimals(), 0);
}
