#pragma once
// The transformer's class, as programs create it and the qvlKinematics
// library registers it, and the second identifier under which the library
// serves the same class: the batch program registers that one itself.
#include "compat/classes/class_registration.h"
#include "compat/object/guid.h"

inline constexpr qvcom::ClassInfo kTransformerClass{qvcom::MakeGuid("{D797D526-F0E0-4f0f-882C-630493AA3692}"),
                                                    u"qvlMultiaxis.mxsTrsLink2.1", u"qvlMultiaxis.mxsTrsLink2",
                                                    u"mxsTrsLink2 Class", u"Apartment"};

inline constexpr qvcom::ClassInfo kTransformerBatchClass{qvcom::MakeGuid("{955E0C07-C8EF-4B59-B6AB-4DAF153DAAD2}"),
                                                         u"qvlMultiaxis.mxs4Astrane", u"", u"mxsTrsLink2 Class",
                                                         u"Apartment"};

// The outgoing interface of the transformer's one connection point. Its
// event OnInfoOutput (dispatch id 1) is offered but never fired.
inline constexpr qvcom::IID kTransformerEventsIid = qvcom::MakeGuid("{3A1625DD-F95C-4E1A-AB21-5D52830B427E}");
