// A call of a built-in function: name, "(", the arguments separated by ",", ")".
#pragma once

#include "plugin/script/script_context.h"

namespace corvane {

// The current token is the function's name. The function runs before its ")" is
// checked, so what it did to the editor stays when the ")" is missing. Leaves the
// token after the ")" current.
int CallFunction(ScriptContext& context, ScriptValue& result);

}  // namespace corvane
