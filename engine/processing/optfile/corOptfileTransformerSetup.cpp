// The configuration's set-up of the multi-axis transformer: feed-rate mode,
// axes, the machine-tool definition, the tolerance and retract and
// reconfigure. Every machine, a 3-axis one too, is described to it in full.
#include "engine/foundation/geometry/ImxsTrsLink.h"
#include "engine/foundation/geometry/matTolerances.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/processing/messages/corInfoOutput.h"
#include "engine/processing/optfile/corOptfileReader.h"

using corOptfileAttributes::Row;

// Target.Shared and its Transformer are dereferenced straight away, so both must be set before a
// read gets here. The feed-rate, listing and tolerance elements are each fetched with RequireChild
// just before use, so the calls for the earlier ones have already reached the transformer when a
// later one is looked up.
void corOptfileReader::ReadTransformerSetup(const qvxml::Node& config) {
  corSharedData& shared = *Target.Shared;
  ImxsTrsLink& transformer = *shared.Transformer;
  int result = 0;

  const qvxml::Node feedrate = RequireChild(config, u"qvl:config-multiaxis-feedrate");
  CheckTransformerCall(
      transformer.SetFeedrateMode(IntegerOf(feedrate, Row("config-multiaxis-feedrate", u"calculation")),
                                  RealOf(feedrate, Row("config-multiaxis-feedrate", u"coefficient")), &result));
  // The axis count is the constant 6, not a value from the file.
  CheckTransformerCall(transformer.SetAxesNumber(6, &result));

  const qvxml::Node listing = RequireChild(config, u"qvl:config-mtd-listing");
  qvcom::Bstr information;
  CheckTransformerCall(
      transformer.LoadMTDListing(qvcom::Bstr(TextOf(listing, Row("config-mtd-listing", u"value"))), &information));

  const qvxml::Node tolerance = RequireChild(config, u"qvl:config-multiaxis-tolerance");
  shared.MultiaxisToleranceSource = IntegerOf(tolerance, Row("config-multiaxis-tolerance", u"source"));
  // Not there: the transformer keeps its own.
  const double linear = RealOf(tolerance, Row("config-multiaxis-tolerance", u"linear"));
  // A tolerance object supplied with the target takes precedence, and the transformer is asked for
  // its own only when there is none. If that yields no object either, the linear value is read but
  // applied nowhere.
  matTolerances* tolerances = Target.Tolerances.get();
  if (!tolerances) CheckTransformerCall(transformer.GetTolerancesObjectPtr(&tolerances));
  if (tolerances) tolerances->SetLinear(linear);
}

void corOptfileReader::ReadRetractAndReconfigure(const qvxml::Node& retract) {
  constexpr int kStopProgram = 1, kReconfigOnly = 2;
  // limitMode is dereferenced and so must yield a word, while minMode is only compared: no value
  // there counts as not minimising.
  const int limitMode = *WordOf(retract, Row("config-retract-reconfig", u"limitMode"));
  const bool minimise = WordOf(retract, Row("config-retract-reconfig", u"minMode")) == 1;
  const std::int32_t rotateLimit = IntegerOf(retract, Row("config-retract-reconfig", u"rotateLimit"));
  // The word is looked up only so that an unknown one is refused; the call below takes the text as
  // written.
  WordOf(retract, Row("config-retract-reconfig", u"reconfigMode"));
  const utlBstring reconfigMode = TextOf(retract, Row("config-retract-reconfig", u"reconfigMode"));
  const double withdrawal = RealOf(retract, Row("config-retract-reconfig", u"withdrawal"));
  // The file holds the plunge distance in per cent.
  const double plungeDistance = RealOf(retract, Row("config-retract-reconfig", u"plungeDistPerc")) * 0.01;
  // Mode "0": at rapid, whatever rate stands beside it.
  const double retractRate = RealOf(retract, Row("config-retract-reconfig", u"retractRate"));
  const double plungeRate = RealOf(retract, Row("config-retract-reconfig", u"plungeRate"));
  const bool retractAtRapid = WordOf(retract, Row("config-retract-reconfig", u"retractRateMode")) == 0;
  const bool plungeAtRapid = WordOf(retract, Row("config-retract-reconfig", u"plungeRateMode")) == 0;
  // limitMode becomes two flags: 1 gives 0 and 0, 2 gives 1 and 1, any other word 1 and 0. A rate
  // of -1.0 stands for rapid, so a file rate never reaches the transformer when its mode is 0. A
  // plungeDistPerc of 50 arrives here as 0.5.
  CheckTransformerCall(Target.Shared->Transformer->SetRetractAndReconfigure(
      limitMode == kStopProgram ? 0 : 1, limitMode == kReconfigOnly ? 1 : 0, minimise ? 1 : 0, rotateLimit,
      qvcom::Bstr(reconfigMode), withdrawal, plungeDistance, retractAtRapid ? -1.0 : retractRate,
      plungeAtRapid ? -1.0 : plungeRate, nullptr));
}
