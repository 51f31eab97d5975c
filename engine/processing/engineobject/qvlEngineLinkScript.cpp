// The option file's script of a run.
#include "engine/processing/engineobject/qvlEngineLink.h"

void qvlEngineLink::CreateScriptEngine(const utlBstring& language, const utlBstring& text) {
  if (qvcom::Failed(scriptHost_.CreateScriptEngine(language, text, static_cast<IqvlEngineLink*>(this)))) throw 0;
}

void qvlEngineLink::ReleaseScript() { scriptHost_.Release(); }
