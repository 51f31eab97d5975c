// The qvlSettingsOutline component library: the option-file outline. Its
// keys stay when the library is unregistered.
#include "compat/classes/class_table.h"
#include "controls/settingsoutline/qvlOptTreeControl.h"

namespace {

const qvcom::ClassEntry kClasses[] = {
    {kOptTreeControlClass, &qvcom::CreateComObject<qvlOptTreeControl>, qvcom::ClassRegistration::kKeptOnUnregister},
};

}  // namespace

QV_EXPORT_CLASS_TABLE(kClasses)
