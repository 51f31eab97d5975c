/*
 * Asks the given dispatch object for its locale manager interface and links that to the message
 * output, or reports and raises when there is none.
 */
#include "kinematics/mxsObjectFrame.h"

#include "engine/foundation/util/utlReportedError.h"

void mxsLinkLocale(utlInfoOutput& messages, qvcom::IDispatch* locale, std::int32_t cookie, int* result) {
  const qvcom::ComPtr<ILocaleManager> manager = qvcom::QueryAs<ILocaleManager>(locale);
  if (!manager) {
    // Set before the throw, which skips the rest.
    if (result) *result = 0;
    messages.Error(1, 200, u"Can't load locale for Quorvel Multi-Axis Transformer component");
    throw utlReportedError();
  }
  messages.SetLocale(manager.Get(), cookie);
  if (result) *result = 1;
}
