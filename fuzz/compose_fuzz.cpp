// A text to be sent, as a file and as the editor text: the content analysis (bits,
// kind, the detected character set) and the header block of directives it may begin
// with, read by the analysis and line by line as directives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_host.h"
#include "fuzz/support/require.h"
#include "plugin/compose/content_analysis.h"
#include "plugin/compose/message_template.h"
#include "plugin/compose/outgoing_message.h"
#include "plugin/panel/corvane.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"

using corvane_fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvane_fuzz::FuzzHost();
  static corvane::Corvane* panel = new corvane::Corvane();
  corvane::SearchHeader = 1;
  corvane::CopyText(corvane::DefaultOutCharset, "koi8-r");

  const std::string path = corvane_fuzz::WriteFuzzFile("source", data, size);
  auto message = std::make_unique<corvane::OutgoingMessage>();
  corvane::AnalyseSource(panel->ForSending(), path.c_str(), message.get());
  Require(message->BodyStart >= 0 && static_cast<size_t>(message->BodyStart) <= size);

  corvane_fuzz::FuzzEditor().SetText(std::string_view(reinterpret_cast<const char*>(data), size));
  message = std::make_unique<corvane::OutgoingMessage>();
  corvane::AnalyseSource(panel->ForSending(), nullptr, message.get());

  // Each line on its own as a directive, as a block holds them.
  message = std::make_unique<corvane::OutgoingMessage>();
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t from = 0;
  for (int i = 0; i < 32 && from < text.size(); ++i) {
    size_t to = text.find('\n', from);
    if (to == std::string::npos) to = text.size();
    std::string line = text.substr(from, to - from < corvane::kTemplateLineMax ? to - from : corvane::kTemplateLineMax);
    line = line.c_str();
    corvane::TrimLine(line.data());
    corvane::ApplyDirective(panel->ForSending(), line.c_str(), message.get());
    from = to + 1;
  }
  corvane::KindOfSample(text.c_str(), false);
  return 0;
}
