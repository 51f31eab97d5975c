// The qvlKinematics component library: the transformer's class, served
// under its own identifier and under the one the batch program registers.
#include "compat/classes/class_table.h"
#include "kinematics/mxsTrsLink.h"
#include "kinematics/mxsTrsLinkClass.h"

namespace {

const qvcom::ClassEntry kClasses[] = {
    {kTransformerClass, &qvcom::CreateComObject<mxsTrsLink>},
    {kTransformerBatchClass, &qvcom::CreateComObject<mxsTrsLink>, qvcom::ClassRegistration::kServedOnly},
};

}  // namespace

QV_EXPORT_CLASS_TABLE(kClasses)
