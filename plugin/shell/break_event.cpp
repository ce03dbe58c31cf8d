/*
 * Holds the break flag in one atomic, so the host's event thread and its busy thread share it.
 */
#include "plugin/shell/break_event.h"

#include <atomic>

namespace corvane {

namespace {

std::atomic<bool> break_raised{false};

}  // namespace

void RaiseBreak() { break_raised.store(true); }

void ClearBreak() { break_raised.store(false); }

bool BreakRaised() { return break_raised.load(); }

}  // namespace corvane
