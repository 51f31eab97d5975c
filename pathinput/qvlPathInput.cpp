// The qvlPathInput component library: the CLDATA translator's class.
#include "compat/classes/class_table.h"
#include "pathinput/ItrdCLDataTranslator.h"
#include "pathinput/trdCLDataTranslator.h"

namespace {

const qvcom::ClassEntry kClasses[] = {
    {kCLDataTranslatorClass, &qvcom::CreateComObject<trdCLDataTranslator>},
};

}  // namespace

QV_EXPORT_CLASS_TABLE(kClasses)
