// Points the system-wide named locks of this test program (and of the processes it
// starts) at a folder of its own, so that test programs running side by side never
// wait for each other's POP3 or IMAP4 lock.
#pragma once

namespace corvane_test {

// Idempotent; call before the first session is made.
void UsePrivateLockFolder();

}  // namespace corvane_test
