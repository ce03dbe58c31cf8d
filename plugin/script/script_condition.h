// Conditions of `if` and `while`: comparisons, "!", "&" and "|" over single
// operands, without arithmetic.
#pragma once

#include "plugin/script/script_context.h"

namespace corvane {

// A condition standing after `if` or `while`: reads its first token and puts back
// the token that ended it. The result is what the condition's operators give (1 or
// 0), or the operand itself when it stands alone.
int EvaluateConditionStatement(ScriptContext& context, ScriptValue& result);

}  // namespace corvane
