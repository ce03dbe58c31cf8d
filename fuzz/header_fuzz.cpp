// A message's header block as the panel reads it: the fields it looks up (at every
// capacity it uses and at the smallest), the sender, date and subject columns with
// their decoding, the Date field read as the item's time, the tokens of a date, and
// the unfolded header lines the pattern filters walk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_host.h"
#include "fuzz/support/require.h"
#include "plugin/compose/header_field.h"
#include "plugin/filters/header_lines.h"
#include "plugin/mime/header_fields.h"
#include "plugin/panel/corvane.h"
#include "plugin/panel/header_columns.h"
#include "plugin/panel/message_items.h"
#include "plugin/panel/panel_items.h"

using corvane_fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvane_fuzz::FuzzHost();
  static corvane::Corvane* panel = new corvane::Corvane();
  const std::string block(reinterpret_cast<const char*>(data), size);
  const char* text = block.c_str();

  static const char* const kNames[] = {"From:", "Date:", "Subject:", "Content-Type:", "To:", "X-Sun-Text-Type:"};
  char small[2];
  char large[1001];
  for (const char* name : kNames) {
    Require(corvane::GetHeaderField(text, name, small, sizeof(small)) != 0 || std::strlen(small) < sizeof(small));
    corvane::GetHeaderField(text, name, large, sizeof(large));
    Require(std::strlen(large) < sizeof(large));
  }

  PluginPanelItem item{};
  if (corvane::MakeImapMessageItem(&item, 1)) {
    corvane::FillHeaderColumns(panel->Charsets.get(), text, &item);
    Require(std::strlen(item.CustomColumnData[0]) < corvane::kSenderColumnSize);
    Require(std::strlen(item.CustomColumnData[1]) < corvane::kDateColumnSize);
    Require(std::strlen(item.CustomColumnData[2]) < corvane::kSubjectColumnSize);
    corvane::FreeColumns(&item);
  }

  // The whole text as a date value, as a Date field may hold anything.
  PluginPanelItem dated{};
  corvane::ParseMessageDate(text, &dated);
  char token[corvane::kTokenSize];
  for (int i = 0; i < 8; ++i) {
    corvane::NthToken(text, i, i % 2 == 0 ? corvane::kDateSeparators : corvane::kSemicolonSeparator, token);
  }

  // The lines the filters match: read by the MIME reader from the complete lines only.
  Require(corvane::CompleteHeaderLength(text) <= std::strlen(text));
  for (bool lower : {false, true}) {
    const std::vector<std::string> lines = corvane::HeaderLinesOf(text, lower);
    Require(lines.size() <= corvane::kMimeMaxHeaderFields);
    for (const std::string& line : lines) Require(line.find(':') != std::string::npos);
  }
  return 0;
}
