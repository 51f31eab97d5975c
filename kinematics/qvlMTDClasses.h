#pragma once
// The chain collection and joint classes, as the qvlKinematics library
// registers them. Clients get their objects from the transformer
// (GetMTDChain) and from the collection; one created directly is bound to
// nothing and fails its members.
#include "compat/classes/class_registration.h"
#include "compat/object/guid.h"

inline constexpr qvcom::ClassInfo kMTDChainClass{qvcom::MakeGuid("{4D242F75-3107-474E-A5B6-47333006E26E}"),
                                                 u"qvlKinematics.qvlMTDChain.1", u"qvlKinematics.qvlMTDChain",
                                                 u"qvlMTDChain Class", u"Apartment"};

inline constexpr qvcom::ClassInfo kMTDJointClass{qvcom::MakeGuid("{A18282CE-749D-4D01-8213-FBA045E6E8C0}"),
                                                 u"qvlKinematics.qvlMTDJoint.1", u"qvlKinematics.qvlMTDJoint",
                                                 u"qvlMTDJoint Class", u"Apartment"};
