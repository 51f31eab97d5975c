// The qveMacroPad component library: the script editor control's class.
// Its registration stays when the library is unregistered.
#include "compat/classes/class_table.h"
#include "controls/macropad/qveScriptControl.h"
#include "controls/macropad/qveScriptView.h"

namespace {

const qvcom::ClassEntry kClasses[] = {
    {qvemacropad::kScriptControlClass, &qvcom::CreateComObject<qvemacropad::qveScriptControl>,
     qvcom::ClassRegistration::kKeptOnUnregister},
};

// The control's editor is the GtkSourceView view of this library.
const bool kViewInstalled = (qvemacropad::SetScriptViewFactory(&qvemacropad::MakeScriptView), true);

}  // namespace

QV_EXPORT_CLASS_TABLE(kClasses)
