// The qvlEngine component library: the engine's one class.
#include "compat/classes/class_table.h"
#include "engine/processing/engineobject/qvlEngineLink.h"

namespace {

const qvcom::ClassEntry kClasses[] = {
    {kEngineClass, &qvcom::CreateComObject<qvlEngineLink>},
};

}  // namespace

QV_EXPORT_CLASS_TABLE(kClasses)
