#pragma once
// The frame of a reporting COM method: the object's reporting base is
// cleared, the body runs, every failure it throws is caught ("Unexpected
// error" when it reported nothing itself or raised no utlReportedError), a
// stored error goes to the error hook, and the method returns the stored
// result, or the body's own result when nothing was reported.
//
//   HRESULT qvlDialog::SetText(Bstr text, Bstr button) {
//     return utlReportingMethod(*this, [&] { ... output.Error(1, 199, ...); throw utlReportedError(); });
//   }
//
// `Output` is utlInfoOutput or a reporting base derived from it with a
// FireStoredError of its own; `body` returns nothing or an HRESULT.
#include <type_traits>

#include "compat/object/hresult.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlReportedError.h"

template <class Output, class Body>
qvcom::HRESULT utlReportingMethod(Output& output, Body&& body) {
  output.Clear();
  qvcom::HRESULT result = qvcom::S_OK;
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) body();
    else
      result = body();
  } catch (...) {
    output.ReportCaughtError();
  }
  if (!output.IsReported()) return result;
  output.FireStoredError();
  return output.GetResultCode();
}
