// Message lookup and the boxes every part of the plugin shows through the host.
#pragma once

namespace corvane {

// The host's text of message n in the console code page; never null.
const char* Msg(int n);

// The error box: a warning titled with message 13, the text, and an OK button
// (message 11). Gives 0. Shows nothing once the user has pressed the break key in
// the running call: the failure that follows a break is the cancel asked for.
int ShowError(const char* text);

// The fatal-error box for an exception that escaped an entry point; `operation` names it.
void ReportFatalError(const char* operation);

}  // namespace corvane
