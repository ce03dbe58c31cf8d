/*
 * Evaluates arithmetic by recursive descent. EvaluateAdditive joins terms with + and -,
 * EvaluateTerm joins signed operands with * and /, and EvaluateSigned takes one sign.
 * EvaluateAtomWith handles parentheses and calls before falling through to EvaluatePrimary for
 * variables, indexes and literals. Integers wrap, + also joins two Texts, and each level leaves
 * the token after its operands current. Parentheses, indexes and calls pass EnterNesting, so a
 * very deep expression fails instead of recursing without bound.
 */
#include "plugin/script/script_expression.h"

#include <cstring>

#include "plugin/script/script_call.h"
#include "plugin/script/script_lexer.h"
#include "plugin/script/script_variables.h"

namespace corvane {

namespace {

// The value of the leading decimal digits of a Number token; too many digits wrap
// around like every other Integer computation.
int32_t NumberValue(const char* text) {
  uint32_t value = 0;
  // Unsigned arithmetic keeps the wrap defined: 4294967297 becomes 1.
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<uint32_t>(*text - '0');
  return static_cast<int32_t>(value);
}

// s[i]: the byte at position i of a Text, 0 outside it. The current token is "[".
int EvaluateIndex(ScriptContext& context, int variable, ScriptValue& result) {
  if (context.variables[variable].value.kind != kValueText) return Fail(context, kScriptWrongKind);
  ScanToken(context);
  ScriptValue position;
  if (EnterNesting(context) != 0) return 1;
  // The index is full arithmetic, so s[i+1] works, and its depth counts like parentheses.
  const int failed = EvaluateAdditive(context, position);
  LeaveNesting(context);
  if (failed != 0) return 1;
  if (position.kind != kValueInteger) return Fail(context, kScriptWrongKind);
  const ScriptValue& text = context.variables[variable].value;
  int32_t byte = 0;
  // A position that is negative or at or past the length gives 0: for a 2-byte Text, both s[2] and
  // s[-1] give 0. Bytes inside are read unsigned, 0 to 255.
  if (position.integer >= 0 && static_cast<size_t>(position.integer) < text.length) {
    byte = static_cast<unsigned char>(text.text[position.integer]);
  }
  SetInteger(result, byte);
  if (!IsDelimiter(context.token, "]")) return Fail(context, kScriptSyntax);
  ScanToken(context);
  return 0;
}

int EvaluateAtom(ScriptContext& context, ScriptValue& result) {
  return EvaluateAtomWith(context, result, EvaluateAdditive);
}

// At most one sign, which only an Integer takes.
int EvaluateSigned(ScriptContext& context, ScriptValue& result) {
  char sign = 0;
  // Only one sign is taken: in --x the second - reaches EvaluatePrimary, which fails with
  // kScriptSyntax. A sign binds tighter than *, so -a*b is (-a)*b.
  if (IsDelimiter(context.token, "+") || IsDelimiter(context.token, "-")) {
    sign = context.token.text[0];
    ScanToken(context);
  }
  if (EvaluateAtom(context, result) != 0) return 1;
  if (sign == 0) return 0;
  if (result.kind != kValueInteger) return Fail(context, kScriptWrongKind);
  if (sign == '-') result.integer = WrappingNegate(result.integer);
  return 0;
}

int Combine(ScriptContext& context, char operation, ScriptValue& left, const ScriptValue& right) {
  // Only + joins Texts. A join longer than max_text_length (16 MiB by default) is reported as
  // kScriptNoMemory.
  if (operation == '+' && left.kind == kValueText && right.kind == kValueText) {
    if (!SetConcatenation(left, left, right, context.limits.max_text_length)) return Fail(context, kScriptNoMemory);
    return 0;
  }
  if (left.kind != kValueInteger || right.kind != kValueInteger) return Fail(context, kScriptWrongKind);
  switch (operation) {
    case '+':
      left.integer = WrappingAdd(left.integer, right.integer);
      break;
    case '-':
      left.integer = WrappingSubtract(left.integer, right.integer);
      break;
    case '*':
      left.integer = WrappingMultiply(left.integer, right.integer);
      break;
    // The remaining operator is /, the only other one the callers pass. The zero divisor is caught
    // before WrappingDivide runs.
    default:
      if (right.integer == 0) return Fail(context, kScriptDivisionByZero);
      left.integer = WrappingDivide(left.integer, right.integer);
      break;
  }
  return 0;
}

int EvaluateTerm(ScriptContext& context, ScriptValue& result) {
  if (EvaluateSigned(context, result) != 0) return 1;
  // * and / bind tighter than + and - and chain left to right: 7 - 2 * 3 gives 1, and 8 / 2 / 2
  // gives 2.
  while (IsDelimiter(context.token, "*") || IsDelimiter(context.token, "/")) {
    const char operation = context.token.text[0];
    ScanToken(context);
    ScriptValue right;
    if (EvaluateSigned(context, right) != 0) return 1;
    if (Combine(context, operation, result, right) != 0) return 1;
  }
  return 0;
}

}  // namespace

int EvaluateAdditive(ScriptContext& context, ScriptValue& result) {
  if (EvaluateTerm(context, result) != 0) return 1;
  // Left to right: 1 - 2 - 3 gives -4. "a" + "b" gives "ab", while "a" + 1 fails with
  // kScriptWrongKind.
  while (IsDelimiter(context.token, "+") || IsDelimiter(context.token, "-")) {
    const char operation = context.token.text[0];
    ScanToken(context);
    ScriptValue right;
    if (EvaluateTerm(context, right) != 0) return 1;
    if (Combine(context, operation, result, right) != 0) return 1;
  }
  return 0;
}

int EvaluatePrimary(ScriptContext& context, ScriptValue& result) {
  Token& token = context.token;
  switch (token.kind) {
    case kIdentifier: {
      const int variable = FindVariable(context, token.text);
      // A name never assigned is an error rather than reading as 0 or empty.
      if (variable < 0) return Fail(context, kScriptUnassigned);
      ScanToken(context);
      // token refers to context.token, so after the scan it holds the token after the name, and
      // "[" here begins an index.
      if (IsDelimiter(token, "[")) return EvaluateIndex(context, variable, result);
      if (!CopyValue(result, context.variables[variable].value, context.limits.max_text_length)) {
        return Fail(context, kScriptNoMemory);
      }
      // Returns without the common ScanToken below, because the name was already consumed.
      return 0;
    }
    case kNumber:
      SetInteger(result, NumberValue(token.text));
      break;
    case kString:
      if (!SetText(result, token.text, std::strlen(token.text), context.limits.max_text_length)) {
        return Fail(context, kScriptNoMemory);
      }
      break;
    case kCharacter:
      // A character literal is the value of its unsigned byte, 0 to 255.
      SetInteger(result, static_cast<unsigned char>(token.text[0]));
      break;
    default:
      return Fail(context, kScriptSyntax);
  }
  ScanToken(context);
  return 0;
}

int EvaluateValueStatement(ScriptContext& context, ScriptValue& result) {
  ScanToken(context);
  // An empty token text means no expression, unless it is a String token, since an empty string
  // literal is a valid value.
  if (context.token.text[0] == '\0' && context.token.kind != kString) return Fail(context, kScriptSyntax);
  if (EvaluateAdditive(context, result) != 0) return 1;
  PutBackToken(context);
  return 0;
}

// Shared by both grammars. parenthesised is what stands inside parentheses: EvaluateAdditive here,
// EvaluateCondition in conditions. Call arguments are always arithmetic.
int EvaluateAtomWith(ScriptContext& context, ScriptValue& result, Evaluator parenthesised) {
  if (IsDelimiter(context.token, "(")) {
    if (EnterNesting(context) != 0) return 1;
    ScanToken(context);
    const int failed = parenthesised(context, result);
    // Nesting is left before the failure check, so the depth stays balanced on every path after a
    // successful EnterNesting.
    LeaveNesting(context);
    if (failed != 0) return 1;
    if (!IsDelimiter(context.token, ")")) return Fail(context, kScriptSyntax);
    ScanToken(context);
    return 0;
  }
  if (context.token.kind == kFunction) {
    // A call counts as one nesting level, since its arguments recurse back into EvaluateAdditive.
    if (EnterNesting(context) != 0) return 1;
    const int failed = CallFunction(context, result);
    LeaveNesting(context);
    return failed;
  }
  return EvaluatePrimary(context, result);
}

}  // namespace corvane
