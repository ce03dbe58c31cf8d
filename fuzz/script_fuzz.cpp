// Arbitrary script text run against an in-memory editor. A run must never crash,
// read outside its text or go on past its step bound, whatever the text holds.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/core/editor_buffer.h"
#include "plugin/script/script_runner.h"
#include "plugin/shell/startup.h"

namespace {

host::EditorBuffer editor;

int EditorControl(int command, void* param) { return editor.Control(command, param); }

// Reads every text of a box, as a host drawing it would.
int Message(int, uint32_t, const char*, const char* const* items, int count, int) {
  size_t total = 0;
  for (int i = 0; i < count; ++i) total += std::strlen(items[i]);
  return total > 0 ? 0 : -1;
}

const char* GetMsg(int, int) { return "message text"; }

bool UseMinimalHost() {
  corvane::Startup = PluginStartupInfo{};
  corvane::Startup.StructSize = sizeof(PluginStartupInfo);
  corvane::Startup.Message = &Message;
  corvane::Startup.GetMsg = &GetMsg;
  corvane::Startup.EditorControl = &EditorControl;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = UseMinimalHost();
  (void)ready;
  editor.SetText("From: a@b\r\nSubject: hello\r\n\r\nbody line\nlast");
  corvane::ScriptContext context;
  // Bounds that keep one input short: loops end after their steps, Texts stay small.
  context.limits.max_steps = 20000;
  context.limits.max_text_length = 1 << 16;
  corvane::RunScriptText(context, reinterpret_cast<const char*>(data), size);
  return 0;
}
