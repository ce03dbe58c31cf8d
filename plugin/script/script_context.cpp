/*
 * Records a run's first error together with its message text, and bounds expression nesting by the
 * run's limits.
 */
#include "plugin/script/script_context.h"

#include "plugin/shell/host_ui.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// Errors 1 to 12 map to messages 196 to 207. Division by zero has message 211 of its own.
int MessageOfError(int error) { return error == kScriptDivisionByZero ? 211 : 195 + error; }

}  // namespace

int Fail(ScriptContext& context, int error) {
  if (context.error == kScriptNoError) {
    context.error = error;
    CopyText(context.error_text, Msg(MessageOfError(error)));
  }
  return 1;
}

int EnterNesting(ScriptContext& context) {
  // At the limit (200 by default) nothing is entered, so LeaveNesting must follow only a
  // successful EnterNesting.
  if (context.nesting >= context.limits.max_nesting) return Fail(context, kScriptNoMemory);
  ++context.nesting;
  return 0;
}

void LeaveNesting(ScriptContext& context) { --context.nesting; }

}  // namespace corvane
