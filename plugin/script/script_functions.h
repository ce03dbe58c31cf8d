// The built-in functions: the editor's lines, conversions and cuts of values, a
// message box, the date, the time and random numbers.
#pragma once

#include "plugin/script/script_context.h"

namespace corvane {

constexpr int kMaxArguments = 3;

// Runs function `function` (a function code) on its evaluated arguments. The kinds
// are checked before anything is done (error 5); a function without a value of its
// own gives the Integer 0.
int RunBuiltin(ScriptContext& context, int function, const ScriptValue* arguments, ScriptValue& result);

}  // namespace corvane
