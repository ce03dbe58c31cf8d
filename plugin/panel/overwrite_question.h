// The question asked when a downloaded message would replace an existing file.
#pragma once

namespace corvane {

enum class OverwriteAnswer { kOverwrite, kOverwriteAll, kSkip, kSkipAll, kResume, kCancel };

// Overwrite, overwrite all, skip, skip all or cancel (Esc cancels). `name` is shown;
// `path` is the file itself, and the question says so when it is a symbolic link.
OverwriteAnswer AskOverwrite(const char* name, const char* path);

// The question of a single IMAP4 message: overwrite, resume (offered only when the
// ResumeDownload setting is on) or cancel.
OverwriteAnswer AskOverwriteOrResume(const char* name, const char* path);

}  // namespace corvane
