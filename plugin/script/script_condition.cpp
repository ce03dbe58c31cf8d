/*
 * Evaluates if and while conditions by recursive descent. EvaluateCondition joins relations with &
 * and |, EvaluateRelation joins negations with comparison operators, and EvaluateNegation applies
 * an optional ! to an atom. Atoms come from EvaluateAtomWith, whose parentheses lead back into
 * EvaluateCondition. Each level leaves the token after what it read current, and any failure goes
 * through Fail and gives 1.
 */
#include "plugin/script/script_condition.h"

#include <cstring>

#include "plugin/script/script_expression.h"
#include "plugin/script/script_lexer.h"

namespace corvane {

namespace {

// Declared ahead because a parenthesised atom recurses into it.
int EvaluateCondition(ScriptContext& context, ScriptValue& result);

// A single variable, literal, function call or parenthesised condition.
int EvaluateConditionAtom(ScriptContext& context, ScriptValue& result) {
  return EvaluateAtomWith(context, result, EvaluateCondition);
}

int EvaluateNegation(ScriptContext& context, ScriptValue& result) {
  if (!IsDelimiter(context.token, "!")) return EvaluateConditionAtom(context, result);
  ScanToken(context);
  if (EvaluateConditionAtom(context, result) != 0) return 1;
  if (result.kind != kValueInteger) return Fail(context, kScriptWrongKind);
  // Only an Integer can be negated: 0 becomes 1 and any other value becomes 0, so !5 gives 0.
  SetInteger(result, result.integer == 0 ? 1 : 0);
  return 0;
}

bool IsOperator(const Token& token, const char* first_characters) {
  // The NUL check is needed because strchr finds the terminator of first_characters, which would
  // otherwise make an empty operator text match.
  return token.code == kCodeOperator && std::strchr(first_characters, token.text[0]) != nullptr &&
         token.text[0] != '\0';
}

// Gives 1 when `left operation right` holds, 0 when not, -1 for no valid operator.
int Compare(const char* operation, int order) {
  if (std::strcmp(operation, "==") == 0) return order == 0;
  if (std::strcmp(operation, "!=") == 0) return order != 0;
  if (std::strcmp(operation, "<") == 0) return order < 0;
  if (std::strcmp(operation, "<=") == 0) return order <= 0;
  if (std::strcmp(operation, ">") == 0) return order > 0;
  if (std::strcmp(operation, ">=") == 0) return order >= 0;
  return -1;
}

// Comparisons chain from left to right: a < b < c compares the 0 or 1 of a < b with c.
int EvaluateRelation(ScriptContext& context, ScriptValue& result) {
  if (EvaluateNegation(context, result) != 0) return 1;
  // Any operator token starting with !, <, = or > enters here. One that is not a full comparison,
  // such as "=", fails with kScriptSyntax once both sides are read.
  while (IsOperator(context.token, "!<=>")) {
    char operation[3];
    // Two bytes are copied. For a one-character operator the second byte is its NUL, so "<" stays
    // "<".
    std::memcpy(operation, context.token.text, sizeof(operation) - 1);
    operation[2] = '\0';
    ScanToken(context);
    ScriptValue right;
    if (EvaluateNegation(context, right) != 0) return 1;
    int order = 0;
    if (result.kind == kValueInteger && right.kind == kValueInteger) {
      order = result.integer < right.integer ? -1 : (result.integer > right.integer ? 1 : 0);
    } else if (result.kind == kValueText && right.kind == kValueText) {
      // Only the sign of strcmp matters to Compare: "abc" < "abd" gives 1.
      order = std::strcmp(TextOf(result), TextOf(right));  // compares unsigned bytes
    } else {
      // With mixed kinds, an unknown operator is reported before the kind mismatch, so 1 = "a"
      // gives kScriptSyntax.
      if (Compare(operation, 0) < 0) return Fail(context, kScriptSyntax);
      return Fail(context, kScriptWrongKind);
    }
    const int holds = Compare(operation, order);
    if (holds < 0) return Fail(context, kScriptSyntax);
    // The 0 or 1 becomes the left side of any further comparison, so 3 > 2 > 1 gives 0.
    SetInteger(result, holds);
  }
  return 0;
}

// "&" and "|" (also written "&&" and "||") bind equally and evaluate both sides.
int EvaluateCondition(ScriptContext& context, ScriptValue& result) {
  if (EvaluateRelation(context, result) != 0) return 1;
  while (IsOperator(context.token, "&|")) {
    const char operation = context.token.text[0];
    ScanToken(context);
    ScriptValue right;
    if (EvaluateRelation(context, right) != 0) return 1;
    if (result.kind != kValueInteger || right.kind != kValueInteger) return Fail(context, kScriptWrongKind);
    // Both sides are already evaluated, so a failing right side stops the run even when the left
    // decides. 0 | 7 gives 1.
    const bool holds = operation == '&' ? (result.integer != 0 && right.integer != 0)
                                        : (result.integer != 0 || right.integer != 0);
    SetInteger(result, holds ? 1 : 0);
  }
  return 0;
}

}  // namespace

int EvaluateConditionStatement(ScriptContext& context, ScriptValue& result) {
  ScanToken(context);
  // No token after if or while means there is no condition.
  if (context.token.text[0] == '\0') return Fail(context, kScriptSyntax);
  if (EvaluateCondition(context, result) != 0) return 1;
  PutBackToken(context);
  return 0;
}

}  // namespace corvane
