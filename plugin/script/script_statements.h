// The statements of the script language: assignments, comments, if/else/endif and
// while/wend/break, and the forward skip over code that is not executed.
#pragma once

#include "plugin/script/script_context.h"

namespace corvane {

enum SkipMode { kSkipIf, kSkipElse, kSkipLoop, kSkipBreak };

// Scans forward to the `else` or `endif` (if mode), the `endif` (else mode) or the
// `wend` (loop and break modes) that matches, counting nested pairs. Gives 1 when it
// reached the end of the text instead; except in break mode the end is then put back
// so that the run ends normally.
int SkipToMatch(ScriptContext& context, SkipMode mode);

// Each statement starts with its keyword (or, for an assignment, its name put back)
// and gives 0, or 1 after an error.
int RunAssignment(ScriptContext& context);
int RunComment(ScriptContext& context);
int RunIf(ScriptContext& context);
int RunElse(ScriptContext& context);
int RunEndif(ScriptContext& context);
int RunWhile(ScriptContext& context);
int RunWend(ScriptContext& context);
int RunBreak(ScriptContext& context);

}  // namespace corvane
