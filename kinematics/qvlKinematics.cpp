// The qvlKinematics component library: the transformer's class, served
// under its own identifier and under the one the batch program registers,
// and the classes of its chain collection and joint objects.
#include "compat/classes/class_table.h"
#include "kinematics/mxsTrsLink.h"
#include "kinematics/mxsTrsLinkClass.h"
#include "kinematics/qvlMTDChain.h"
#include "kinematics/qvlMTDClasses.h"
#include "kinematics/qvlMTDJoint.h"

namespace {

const qvcom::ClassEntry kClasses[] = {
    {kTransformerClass, &qvcom::CreateComObject<mxsTrsLink>},
    {kTransformerBatchClass, &qvcom::CreateComObject<mxsTrsLink>, qvcom::ClassRegistration::kServedOnly},
    {kMTDChainClass, &qvcom::CreateComObject<qvlMTDChain>},
    {kMTDJointClass, &qvcom::CreateComObject<qvlMTDJoint>},
};

}  // namespace

QV_EXPORT_CLASS_TABLE(kClasses)
