/*
 * Parses a call of a built-in. It reads the name token's code and argument count, evaluates each
 * argument with EvaluateAdditive, runs RunBuiltin and then requires the closing parenthesis.
 */
#include "plugin/script/script_call.h"

#include "plugin/script/script_expression.h"
#include "plugin/script/script_functions.h"
#include "plugin/script/script_lexer.h"

namespace corvane {

int CallFunction(ScriptContext& context, ScriptValue& result) {
  const int function = context.token.code;
  const int count = context.token.argument_count;
  ScanToken(context);
  if (!IsDelimiter(context.token, "(")) return Fail(context, kScriptBadCall);
  ScanToken(context);
  ScriptValue arguments[kMaxArguments];
  // The token's argument count is read, capped at kMaxArguments. If more arguments are written,
  // the call fails at the ")" check, after the function has already run.
  for (int i = 0; i < count && i < kMaxArguments; ++i) {
    if (i > 0) {
      if (!IsDelimiter(context.token, ",")) return Fail(context, kScriptBadCall);
      ScanToken(context);
    }
    if (EvaluateAdditive(context, arguments[i]) != 0) return 1;
  }
  if (RunBuiltin(context, function, arguments, result) != 0) return 1;
  if (!IsDelimiter(context.token, ")")) return Fail(context, kScriptBadCall);
  ScanToken(context);
  return 0;
}

}  // namespace corvane
