// The qvlPopups component library: its class table. Its four classes stay
// registered when the library is unregistered.
#include "compat/classes/class_table.h"
#include "controls/popups/IqvlPopups.h"
#include "controls/popups/qvlCommonDialogs.h"
#include "controls/popups/qvlDialog.h"
#include "controls/popups/qvlPMenu.h"
#include "controls/popups/qvlUtils.h"

namespace {

constexpr auto kKept = qvcom::ClassRegistration::kKeptOnUnregister;

const qvcom::ClassEntry kClasses[] = {
    {kDialogClass, &qvcom::CreateComObject<qvlDialog>, kKept},
    {kPopupMenuClass, &qvcom::CreateComObject<qvlPMenu>, kKept},
    {kCommonDialogsClass, &qvcom::CreateComObject<qvlCommonDialogs>, kKept},
    {kUtilsClass, &qvcom::CreateComObject<qvlUtils>, kKept},
};

}  // namespace

QV_EXPORT_CLASS_TABLE(kClasses)
