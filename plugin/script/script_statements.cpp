/*
 * Runs the control statements on state kept in the context. open_ifs counts entered if statements,
 * and loop_stack with loop_depth holds the text position of each active while, which wend jumps
 * back to. A false if, a reached else, a false while and a break all move forward with
 * SkipToMatch, which rescans tokens without running anything. Assignments and conditions hand
 * their values to the evaluators, and any error is recorded in the context with 1 returned.
 */
#include "plugin/script/script_statements.h"

#include "plugin/script/script_condition.h"
#include "plugin/script/script_expression.h"
#include "plugin/script/script_lexer.h"
#include "plugin/script/script_variables.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

bool AtLineEnd(const Token& token) {
  return token.kind == kDelimiter && (token.code == kCodeLineEnd || token.code == kCodeEndOfText);
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Reads a condition that must give an Integer.
int EvaluateTest(ScriptContext& context, ScriptValue& value) {
  if (EvaluateConditionStatement(context, value) != 0) return 1;
  if (value.kind != kValueInteger) return Fail(context, kScriptWrongKind);
  return 0;
}

}  // namespace

int SkipToMatch(ScriptContext& context, SkipMode mode) {
  const Token& token = context.token;
  // depth counts nested openers. Skipping a false if over "if ... endif else", the inner if raises
  // depth to 1, its endif lowers it to 0, and the skip stops at the else.
  int depth = 0;
  for (;;) {
    ScanToken(context);
    // Whatever stands after an operator or `rem` on the same line is not seen.
    if (token.code == kCodeOperator) RunComment(context);
    if (token.kind == kDelimiter && token.code == kCodeEndOfText) {
      // In break mode the end stays consumed, and RunBreak reports the missing wend.
      if (mode != kSkipBreak) PutBackToken(context);
      return 1;
    }
    if (token.kind != kKeyword) continue;
    if (mode == kSkipLoop || mode == kSkipBreak) {
      if (token.code == kKeywordWhile) ++depth;
      if (token.code == kKeywordWend && --depth < 0) return 0;
    } else {
      if (token.code == kKeywordIf) ++depth;
      if (token.code == kKeywordEndif && --depth < 0) return 0;
      // else stops only a skip from a false if, and only at depth 0; a skip in else mode goes on
      // to the endif.
      if (mode == kSkipIf && token.code == kKeywordElse && depth == 0) return 0;
    }
  }
}

int RunAssignment(ScriptContext& context) {
  ScanToken(context);
  if (!IsLetter(context.token.text[0])) return Fail(context, kScriptSyntax);
  char name[kVariableNameSize];
  // The identifier is copied because the next ScanToken overwrites token.text.
  CopyText(name, context.token.text);
  ScanToken(context);
  if (context.token.text[0] != '=') return Fail(context, kScriptSyntax);
  // A new variable exists, without a value, while its first value is computed.
  int variable = FindVariable(context, name);
  if (variable < 0 && (variable = AddVariable(context, name)) < 0) return Fail(context, kScriptNoMemory);
  ScriptValue value;
  if (EvaluateValueStatement(context, value) != 0) return 1;
  // value is moved in only after evaluation succeeds, so an existing variable keeps its old value
  // on error.
  context.variables[variable].value = std::move(value);
  return 0;
}

int RunComment(ScriptContext& context) {
  while (!AtLineEnd(context.token)) ScanToken(context);
  return 0;
}

int RunIf(ScriptContext& context) {
  ScriptValue value;
  if (EvaluateConditionStatement(context, value) != 0) return 1;
  // Counted whichever branch runs; an `endif` that ends a skip does not lower it.
  ++context.open_ifs;
  if (value.kind != kValueInteger) return Fail(context, kScriptWrongKind);
  // A false condition skips to the matching else, where the else branch runs, or to the endif,
  // which the skip consumes.
  if (value.integer == 0) SkipToMatch(context, kSkipIf);
  return 0;
}

int RunElse(ScriptContext& context) {
  if (context.open_ifs <= 0) return Fail(context, kScriptElseWithoutIf);
  // An else is reached only by running the true branch, so the else branch is skipped up to its
  // endif.
  SkipToMatch(context, kSkipElse);
  return 0;
}

int RunEndif(ScriptContext& context) {
  if (context.open_ifs <= 0) return Fail(context, kScriptEndifWithoutIf);
  --context.open_ifs;
  return 0;
}

int RunWhile(ScriptContext& context) {
  // `wend` comes back to the word `while`, and the condition is read again.
  PutBackToken(context);
  // start is the position of the word while itself, since PutBackToken has just set position to
  // its token.start.
  const size_t start = context.position;
  ScanToken(context);
  ScriptValue value;
  if (EvaluateTest(context, value) != 0) return 1;
  if (value.integer == 0) {
    SkipToMatch(context, kSkipLoop);
    return 0;
  }
  if (context.loop_depth >= kMaxLoopDepth) return Fail(context, kScriptTooManyLoops);
  // wend pops this entry and jumps back to while, which re-reads the condition and pushes again,
  // so the depth stays level while the loop runs.
  context.loop_stack[context.loop_depth++] = start;
  return 0;
}

int RunWend(ScriptContext& context) {
  if (context.loop_depth <= 0) return Fail(context, kScriptNoOpenLoop);
  context.position = context.loop_stack[--context.loop_depth];
  return 0;
}

int RunBreak(ScriptContext& context) {
  if (SkipToMatch(context, kSkipBreak) != 0) return Fail(context, kScriptNoWend);
  if (context.loop_depth <= 0) return Fail(context, kScriptNoOpenLoop);
  // The matching wend was consumed by the skip, so the loop's entry is popped here instead.
  --context.loop_depth;
  return 0;
}

}  // namespace corvane
