/*
 * Loads a script file whole into a ScriptContext and hands it to RunLoadedScript. A file that
 * cannot be read in full ends the run with kScriptUnreadable, which is shown to the user.
 */
#include "plugin/script/run_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "plugin/script/script_context.h"
#include "plugin/script/script_runner.h"

namespace corvane {

namespace {

// The whole file and a NUL after it, or false when it cannot be read in full.
bool LoadScriptFile(ScriptContext& context, const char* file_name) {
  // O_NONBLOCK keeps the open from waiting on a FIFO, and the S_ISREG check then refuses it.
  const int file = ::open(file_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file < 0) return false;
  bool loaded = false;
  struct stat info;
  if (::fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0) {
    const size_t length = static_cast<size_t>(info.st_size);
    // Value-initialised, so the byte after the text is the NUL that ends it. nothrow leaves text
    // empty on a size too large to allocate, so the load fails instead of throwing.
    context.text.reset(new (std::nothrow) char[length + 1]());
    size_t done = 0;
    while (context.text && done < length) {
      const ssize_t got = ::read(file, context.text.get() + done, length - done);
      // An interrupted read is retried. An error or an early end of file stops the loop, and the
      // length check below then fails the load.
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    loaded = context.text && done == length;
  }
  ::close(file);
  return loaded;
}

}  // namespace

int RunScript(const char* file_name) {
  ScriptContext context;
  if (file_name == nullptr || !LoadScriptFile(context, file_name)) {
    Fail(context, kScriptUnreadable);
    ShowScriptError(context);
    return 0;
  }
  context.loaded = true;
  RunLoadedScript(context);
  return 0;
}

}  // namespace corvane
