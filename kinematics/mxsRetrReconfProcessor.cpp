#include "kinematics/mxsRetrReconfProcessor.h"

void mxsRetrReconfProcessor::ResetSettings() { *this = mxsRetrReconfProcessor(); }

void mxsRetrReconfProcessor::Configure(std::int32_t isEnabled, std::int32_t isWithoutRetract,
                                       std::int32_t isMinimisation, std::int32_t rotations, double withdrawalDistance,
                                       double plungeFraction, double retract, double plunge) {
  if (!isEnabled) {
    enabled = 0;
    return;
  }
  enabled = 1;
  withoutRetract = isWithoutRetract;
  rotationsLimit = rotations;
  minimisation = isMinimisation && !isWithoutRetract ? 1 : 0;
  withdrawal = withdrawalDistance;
  plungeCoefficient = plungeFraction;
  retractRate = retract;
  plungeRate = plunge;
}

void mxsRetrReconfProcessor::CoDetermineRates(double retract, double plunge) {
  if (retract > 0.0 && !(retractRate > 0.0)) retractRate = retract;
  if (plunge > 0.0 && !(plungeRate > 0.0)) plungeRate = plunge;
}
