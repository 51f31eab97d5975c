// The configuration's set-up of the multi-axis transformer: feed-rate mode,
// axes, the machine-tool definition, the tolerance and retract and
// reconfigure. Every machine, a 3-axis one too, is described to it in full.
#include "engine/foundation/geometry/ImxsTrsLink.h"
#include "engine/foundation/geometry/matTolerances.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/processing/messages/corInfoOutput.h"
#include "engine/processing/optfile/corOptfileReader.h"

void corOptfileReader::ReadTransformerSetup(const qvxml::Node& config) {
  corSharedData& shared = *Target.Shared;
  ImxsTrsLink& transformer = *shared.Transformer;
  int result = 0;

  const qvxml::Node feedrate = RequireChild(config, u"qvl:config-multiaxis-feedrate");
  CheckTransformerCall(transformer.SetFeedrateMode(IntegerAttribute(feedrate, u"calculation"),
                                                   RealAttribute(feedrate, u"coefficient"), &result));
  CheckTransformerCall(transformer.SetAxesNumber(6, &result));

  const qvxml::Node listing = RequireChild(config, u"qvl:config-mtd-listing");
  qvcom::Bstr information;
  CheckTransformerCall(transformer.LoadMTDListing(listing.GetAttribute(u"value"), &information));

  const qvxml::Node tolerance = RequireChild(config, u"qvl:config-multiaxis-tolerance");
  shared.MultiaxisToleranceSource = IntegerAttribute(tolerance, u"source");
  matTolerances* tolerances = Target.Tolerances.get();
  if (!tolerances) CheckTransformerCall(transformer.GetTolerancesObjectPtr(&tolerances));
  if (tolerances) tolerances->SetLinear(RealAttribute(tolerance, u"linear"));
}

void corOptfileReader::ReadRetractAndReconfigure(const qvxml::Node& retract) {
  const utlBstring limitMode = Attribute(retract, u"limitMode");
  const double retractRate =
      Attribute(retract, u"retractRateMode") == u"0" ? -1.0 : RealAttribute(retract, u"retractRate");
  const double plungeRate =
      Attribute(retract, u"plungeRateMode") == u"0" ? -1.0 : RealAttribute(retract, u"plungeRate");
  // The file holds the plunge distance in per cent.
  CheckTransformerCall(Target.Shared->Transformer->SetRetractAndReconfigure(
      limitMode == u"stop_program" ? 0 : 1, limitMode == u"reconfig_only" ? 1 : 0,
      Attribute(retract, u"minMode") == u"1" ? 1 : 0, IntegerAttribute(retract, u"rotateLimit"),
      retract.GetAttribute(u"reconfigMode"), RealAttribute(retract, u"withdrawal"),
      RealAttribute(retract, u"plungeDistPerc") * 0.01, retractRate, plungeRate, nullptr));
}
