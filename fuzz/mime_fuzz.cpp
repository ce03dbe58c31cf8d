// A message as the MIME reader takes it: parsed into its tree of parts, read as the
// viewer shows it, listed as the parts folder, every part's content decoded, and its
// text brought into UTF-8 and out of HTML.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/require.h"
#include "plugin/mime/html_text.h"
#include "plugin/mime/parsed_message.h"
#include "plugin/mime/part_folder.h"
#include "plugin/mime/readable_message.h"
#include "plugin/mime/transfer_decoding.h"

using corvane_fuzz::Require;

namespace {

int Depth(const corvane::MimePart& part) {
  int deepest = 0;
  for (const corvane::MimePart& child : part.children) {
    int d = Depth(child);
    if (d > deepest) deepest = d;
  }
  return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  corvane::ParsedMessage message(bytes);
  Require(Depth(message.Body()) <= 2 * corvane::kMimeMaxDepth + 2);
  Require(message.Subject().size() <= corvane::kMimeMaxHeaderBytes);
  std::string readable = corvane::ReadableMessage(message);
  Require(!readable.empty());
  for (const corvane::PartEntry& entry : corvane::PartFolder(message.Body())) {
    Require(!entry.name.empty() && entry.name.find('/') == std::string::npos && entry.name != "..");
    if (entry.role == corvane::PartRole::kMessage) {
      message.MessageBytes(*entry.part);
      continue;
    }
    std::string content = message.Content(*entry.part);
    corvane::ReadablePart(content, *entry.part);
  }
  // The same bytes as a section that came alone.
  corvane::DecodeTransfer(bytes, "base64");
  corvane::DecodeTransfer(bytes, "quoted-printable");
  corvane::TextToUtf8(bytes, "koi8-r");
  corvane::HtmlToText(bytes);
  return 0;
}
