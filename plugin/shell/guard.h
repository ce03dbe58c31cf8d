// The handler around the entry points that must survive any exception: the user
// sees the fatal-error box naming the operation, the host gets `failure`, and the
// library goes on serving calls.
#pragma once

#include "plugin/shell/break_event.h"
#include "plugin/shell/host_ui.h"

namespace corvane {

// Called at the start of every guarded operation with its name; null in normal runs.
// Tests set it to make an operation fail the way a fault deep inside it would.
using GuardProbe = void (*)(const char* operation);
extern GuardProbe g_guard_probe;

// Each guarded operation is one call of the host: a break raised before it belongs to
// an earlier call and must not stop this one or silence its errors.
template <typename Result, typename Work>
Result RunGuarded(const char* operation, Result failure, Work&& work) {
  ClearBreak();
  try {
    if (g_guard_probe != nullptr) g_guard_probe(operation);
    return work();
  } catch (...) {
    ReportFatalError(operation);
    return failure;
  }
}

template <typename Work>
void RunGuardedVoid(const char* operation, Work&& work) {
  ClearBreak();
  try {
    if (g_guard_probe != nullptr) g_guard_probe(operation);
    work();
  } catch (...) {
    ReportFatalError(operation);
  }
}

}  // namespace corvane
