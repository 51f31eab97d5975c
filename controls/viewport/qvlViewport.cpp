// The qvlViewport component library: the kinematics preview control, whose
// window is the GTK view.
#include <new>

#include "compat/classes/class_table.h"
#include "controls/viewport/qvlViewportControl.h"
#include "controls/viewport/qvlViewportWidget.h"

namespace {

qvcom::HRESULT CreateViewportControl(const qvcom::IID& iid, void** out) {
  if (!out) return qvcom::E_POINTER;
  *out = nullptr;
  try {
    return qvcom::MakeObject<qvlViewportControl>(&qvlMakeViewportWidget)->QueryInterface(iid, out);
  } catch (const std::bad_alloc&) {
    return qvcom::E_OUTOFMEMORY;
  } catch (...) {
    return qvcom::E_UNEXPECTED;
  }
}

const qvcom::ClassEntry kClasses[] = {
    {kViewportControlClass, &CreateViewportControl},
};

}  // namespace

QV_EXPORT_CLASS_TABLE(kClasses)
