// The option file's script of a run.
#include "engine/processing/engineobject/qvlEngineLink.h"

#include "engine/foundation/util/utlReportedError.h"

void qvlEngineLink::CreateScriptEngine(const utlBstring& language, const utlBstring& text) {
  // The engine passes itself as the object the script works on; a failed result leaves here as an
  // exception, not a code.
  if (qvcom::Failed(scriptHost_.CreateScriptEngine(language, text, static_cast<IqvlEngineLink*>(this))))
    throw utlReportedError();
}

void qvlEngineLink::ReleaseScript() { scriptHost_.Release(); }
