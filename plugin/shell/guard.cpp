/*
 * Defines the test probe that guarded operations call; it starts null.
 */
#include "plugin/shell/guard.h"

namespace corvane {

GuardProbe g_guard_probe = nullptr;

}  // namespace corvane
