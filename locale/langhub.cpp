// The langhub component library: the locale manager's class.
#include "compat/classes/class_table.h"
#include "locale/LocaleManager.h"
#include "locale/LocaleManagerClass.h"

namespace {

const qvcom::ClassEntry kClasses[] = {
    {kLocaleManagerClass, &qvcom::CreateComObject<LocaleManager>},
};

}  // namespace

QV_EXPORT_CLASS_TABLE(kClasses)
