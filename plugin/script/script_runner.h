// The run of a script: statement after statement straight from the text, until its
// end, the first error or the user's break key; then the one box that says why the
// run ended early.
#pragma once

#include <cstddef>

#include "plugin/script/script_context.h"

namespace corvane {

// Runs the text loaded into `context` (context.text, context.loaded) from its start.
// Gives the error that stopped it, 0 when there was none.
int RunLoadedScript(ScriptContext& context);

// Copies `length` bytes as the script text, the first NUL ending it, and runs them.
// `context` is fresh apart from its limits.
int RunScriptText(ScriptContext& context, const char* bytes, size_t length);

// The error box: "Error in line N" and the error's text.
void ShowScriptError(const ScriptContext& context);

}  // namespace corvane
