/*
 * Finds where the last complete header line ends. Only that part is handed to the MIME field
 * decoder, and UTF-8 fields are converted to the console code page.
 */
#include "plugin/filters/header_lines.h"

#include <cstring>
#include <string_view>

#include "platform/code_page.h"
#include "plugin/mime/header_fields.h"
#include "plugin/shell/text.h"

namespace corvane {

size_t CompleteHeaderLength(const char* text) {
  if (text == nullptr) return 0;
  const std::string_view header(text);
  size_t complete = 0;
  size_t at = 0;
  // For "A: 1\r\n b\r\nC: 2", the blank at 6 continues the first line, "C" at 10 makes complete
  // 10, and "C: 2" has no CR LF, so it is dropped.
  while (at < header.size() && header.compare(at, 2, "\r\n") != 0) {
    const size_t line_end = header.find("\r\n", at);
    if (line_end == std::string_view::npos) break;
    at = line_end + 2;
    // Text that ends right after CR LF also completes the line.
    if (at == header.size() || (header[at] != ' ' && header[at] != '\t')) complete = at;
  }
  return complete;
}

std::vector<std::string> HeaderLinesOf(const char* text, bool lower_case) {
  const size_t length = CompleteHeaderLength(text);
  std::vector<std::string> lines;
  for (HeaderField& field : DecodedHeaderFields(std::string_view(text != nullptr ? text : "", length))) {
    lines.push_back(field.utf8 ? platform::Utf8ToConsole(field.line) : std::move(field.line));
    // Lowering comes after the conversion and touches only A to Z.
    if (lower_case) LowerAscii(lines.back().data());
  }
  return lines;
}

}  // namespace corvane
