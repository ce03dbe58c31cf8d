// The user's break key. The host reports it through ProcessEvent from another
// thread while the host's thread is busy; long operations look at it and stop.
#pragma once

namespace corvane {

void RaiseBreak();
// Called when an operation that honours the break key starts, so that an earlier
// break does not stop it.
void ClearBreak();
bool BreakRaised();

}  // namespace corvane
