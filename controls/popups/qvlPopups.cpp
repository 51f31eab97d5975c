// The qvlPopups component library: its class table. The four popup classes
// stay registered when the library is unregistered; the controls go.
#include "compat/classes/class_table.h"
#include "controls/popups/IqvlPopups.h"
#include "controls/popups/qvlComboBox.h"
#include "controls/popups/qvlCommonDialogs.h"
#include "controls/popups/qvlDialog.h"
#include "controls/popups/qvlPMenu.h"
#include "controls/popups/qvlUtils.h"
#include "controls/popups/qvlWebDialog.h"
#include "controls/popups/uicEditBox.h"

namespace {

constexpr auto kKept = qvcom::ClassRegistration::kKeptOnUnregister;

const qvcom::ClassEntry kClasses[] = {
    {kDialogClass, &qvcom::CreateComObject<qvlDialog>, kKept},
    {kPopupMenuClass, &qvcom::CreateComObject<qvlPMenu>, kKept},
    {kCommonDialogsClass, &qvcom::CreateComObject<qvlCommonDialogs>, kKept},
    {kUtilsClass, &qvcom::CreateComObject<qvlUtils>, kKept},
    {kComboBoxClass, &qvcom::CreateComObject<qvlComboBox>},
    {kWebDialogClass, &qvcom::CreateComObject<qvlWebDialog>},
    {kEditBoxClass, &qvcom::CreateComObject<uicEditBox>},
};

}  // namespace

QV_EXPORT_CLASS_TABLE(kClasses)
