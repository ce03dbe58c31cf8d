// The question asked when a downloaded message would replace an existing file.
#pragma once

namespace corvane {

enum class OverwriteAnswer { kOverwrite, kOverwriteAll, kSkip, kSkipAll, kResume, kCancel };

// Overwrite, overwrite all, skip, skip all or cancel (Esc cancels).
OverwriteAnswer AskOverwrite(const char* name);

// The question of a single IMAP4 message: overwrite, resume (offered only when the
// ResumeDownload setting is on) or cancel.
OverwriteAnswer AskOverwriteOrResume(const char* name);

}  // namespace corvane
