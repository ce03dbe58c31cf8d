#include "plugin/script/script_variables.h"

#include <new>

#include "plugin/shell/text.h"

namespace corvane {

int FindVariable(const ScriptContext& context, const char* name) {
  // Stored names are cut like the new one would be, so compare the cut form.
  char key[kVariableNameSize];
  CopyText(key, name);
  for (size_t i = 0; i < context.variables.size(); ++i) {
    if (CompareNoCase(context.variables[i].name, key) == 0) return static_cast<int>(i);
  }
  return -1;
}

int AddVariable(ScriptContext& context, const char* name) {
  try {
    context.variables.emplace_back();
  } catch (const std::bad_alloc&) {
    return -1;
  }
  CopyText(context.variables.back().name, name);
  return static_cast<int>(context.variables.size() - 1);
}

}  // namespace corvane
