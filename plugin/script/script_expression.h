// Value expressions: Integer arithmetic, joined Texts, signs, parentheses, calls,
// variables with an optional index, and literals.
#pragma once

#include "plugin/script/script_context.h"

namespace corvane {

// Each evaluator starts at the current token and leaves the token after its
// expression current; 0 for success, 1 after an error (recorded in the context).

// An expression standing where a statement wants a value: reads its first token
// and puts back the token that ended it.
int EvaluateValueStatement(ScriptContext& context, ScriptValue& result);

// Sums and differences of products and quotients of signed atoms.
int EvaluateAdditive(ScriptContext& context, ScriptValue& result);

// A variable (with an optional index), a Number, a String or a Character.
int EvaluatePrimary(ScriptContext& context, ScriptValue& result);

// An atom of a value or of a condition: `parenthesised` between "(" and ")", a
// function call, or a primary.
using Evaluator = int (*)(ScriptContext& context, ScriptValue& result);
int EvaluateAtomWith(ScriptContext& context, ScriptValue& result, Evaluator parenthesised);

}  // namespace corvane
