/*
 * Each function files its message when there is an output and throws either way, so a null output
 * loses only the message and no caller carries on after the failure.
 */
#include "engine/foundation/geometry/corTransformerFailure.h"
#include "engine/foundation/util/utlReportedError.h"

void corRaiseTransformerFailure(utlInfoOutput* output, ImxsTrsLink* transformer, int isError, qvcom::HRESULT code) {
  // isError goes only into the message: 0 from re-positioning and 1 from WorkplaneFromMachine both
  // end in the throw below.
  if (output) output->ReportTransformerMessage(transformer, isError, code);
  throw utlReportedError(utlReportedError::kByCallee);
}

void corRaiseNoTransformer(utlInfoOutput* output) {
  if (output) output->Error(0, 68, u"Can't link Multi-Axis Transformer object to the Core");
  throw utlReportedError();
}

// Re-positioning comes here when SetPosition passed its result check but left the reached flag at
// 0, so there is no failure code to pass on.
void corRaiseNoSolution(utlInfoOutput* output) {
  if (output) {
    // Set before the error is filed, so that error 50 comes under this category.
    output->SetMessageCategory(utlInfoOutput::kMultiaxisError);
    output->Error(1, 50,
                  u"Multi-Axis transformer cannot get a solution for this position. Check your Multi-Axis "
                  u"configuration.");
  }
  throw utlReportedError();
}
