// The qvlProjectView component library: the project tree and the kinematics
// tree. The project tree's keys stay when the library is unregistered.
#include "compat/classes/class_table.h"
#include "controls/projectview/qvlMTDTree.h"
#include "controls/projectview/qvlProjectTree.h"

namespace {

const qvcom::ClassEntry kClasses[] = {
    {kProjectTreeClass, &qvcom::CreateComObject<qvlProjectTree>, qvcom::ClassRegistration::kKeptOnUnregister},
    {kMTDTreeClass, &qvcom::CreateComObject<qvlMTDTree>},
};

}  // namespace

QV_EXPORT_CLASS_TABLE(kClasses)
