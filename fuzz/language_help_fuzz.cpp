// The language file and the help file as they may be found beside the plugin (they
// are plain files a user can edit). The input is loaded as both. As a language file,
// its texts become the plugin's messages, formatted with the arguments the plugin
// passes: a text whose conversions do not fit them must never be used to format
// them. As a help file, every topic is drawn and scrolled.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/support/fuzz_host.h"
#include "fuzz/support/require.h"
#include "host/core/language.h"
#include "host/tui/canvas.h"
#include "host/tui/help_file.h"
#include "host/tui/help_window.h"
#include "host/tui/key.h"
#include "plugin/shell/message_format.h"

using corvane_fuzz::Require;

namespace {

void FormatEvery(int n) {
  char out[256];
  corvane::FormatMsg(out, sizeof(out), n, "%s", "text");
  corvane::FormatMsg(out, sizeof(out), n, "%d", 42);
  corvane::FormatMsg(out, sizeof(out), n, "%s: %s", "one", "two");
  corvane::FormatMsg(out, sizeof(out), n, "%d %s %lu", -1, "x", 7UL);
  corvane::FormatMsg(out, 4, n, "%s", "a longer text than fits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvane_fuzz::FuzzHost();
  const std::string path = corvane_fuzz::WriteFuzzFile("corvane_en.lng", data, size);

  host::Language language;
  std::string error;
  if (language.Load(path, &error)) {
    host::Host& core = corvane_fuzz::FuzzHostCore();
    Require(core.LoadLanguage(path, &error));
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The numbers the file names, as far as they fit the plugin's message numbers.
    for (size_t at = 0, lines = 0; at < text.size() && lines < 16; ++lines) {
      FormatEvery(std::atoi(text.c_str() + at) % 100000);
      const size_t next = text.find('\n', at);
      if (next == std::string::npos) break;
      at = next + 1;
    }
  } else {
    Require(!error.empty());
  }

  host::HelpFile help;
  Require(help.Load(path));
  host::Canvas canvas(40, 12);
  for (const host::HelpTopic& topic : help.topics()) {
    host::HelpWindow window(help, topic, 40, 12, [](const std::vector<std::string>& names) {
      return names.empty() ? -1 : static_cast<int>(names.size()) - 1;
    });
    window.Draw(canvas);
    for (int key : {VK_NEXT, VK_END, VK_F1, VK_DOWN, VK_HOME}) {
      window.Handle(host::Key::Press(key));
      window.Draw(canvas);
    }
    (void)help.Find(topic.name);
  }
  return 0;
}
