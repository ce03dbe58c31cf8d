// The variables of a run: created by their first assignment, found by name without
// regard to case.
#pragma once

#include "plugin/script/script_context.h"

namespace corvane {

// The index of the variable named `name`, or -1.
int FindVariable(const ScriptContext& context, const char* name);

// Appends a variable of kind none named `name` (cut to 79 characters) and gives its
// index, or -1 when the memory for it cannot be had.
int AddVariable(ScriptContext& context, const char* name);

}  // namespace corvane
