#pragma once
// IqvlViewportControl: the kinematics preview control's interface (type
// library QVLVIEWPORTLib), and the control's class as the qvlViewport
// library registers it. Pages call its one method by name; a page hands the
// control a transformer and the control draws that transformer's machine.
#include "compat/classes/class_registration.h"
#include "compat/object/dispatch.h"
#include "compat/object/variant.h"

struct IqvlViewportControl : qvcom::IDispatch {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{72D08898-0EBD-11D0-BF0D-0000E8D0D146}");
  using Base = qvcom::IDispatch;

  // Dispatch id 1. Links the transformer held by the VARIANT (a dispatch
  // object answering ImxsTrsLink); `a_result` is always 0, the return value
  // the status of what was reported.
  virtual qvcom::HRESULT SetMultiaxisTransformerPtr(qvcom::Variant* a_p_mxs_transformer, int* a_result) = 0;
};

inline constexpr qvcom::ClassInfo kViewportControlClass{
    qvcom::MakeGuid("{72D0889C-0EBD-11D0-BF0D-0000E8D0D146}"), u"qvlViewport.qvlViewportControl.1",
    u"qvlViewport.qvlViewportControl", u"qvlViewportControl Class", u"both"};
