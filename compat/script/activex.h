#pragma once
// Internal to compat/script: `new ActiveXObject(progId)`, which creates the
// objects whose factories the host registered (ScriptEngine::
// RegisterObjectFactory) and no others.
#include <duktape.h>

namespace qvscript::detail {

void InstallActiveXObject(duk_context* ctx);

}  // namespace qvscript::detail
