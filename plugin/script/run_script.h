// Running a message script file against the text in the host's editor.
#pragma once

namespace corvane {

// Reads the file (the name as given, relative to the current folder) and runs it on
// the current editor. Errors are shown to the user, not returned: gives 0.
int RunScript(const char* file_name);

}  // namespace corvane
