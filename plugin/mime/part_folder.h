// A message as a folder of its parts: the text as message.txt, an HTML part as
// message.html, every other part under its own name, made safe as a file name and
// numbered when names repeat, and an attached message as a folder of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plugin/mime/mime_part.h"

namespace corvane {

enum class PartRole { kText, kHtml, kFile, kMessage };

struct PartEntry {
  std::string name;  // UTF-8, safe as a file name, unique in its folder
  PartRole role;
  const MimePart* part;  // points into the tree the folder was made from
};

inline constexpr char kTextPartName[] = "message.txt";
inline constexpr char kHtmlPartName[] = "message.html";

// The entries of the folder of a message whose body is `body`, in the order the parts
// stand in the message.
std::vector<PartEntry> PartFolder(const MimePart& body);

// The part shown as the message's text: the first text/plain part that is not an
// attachment, outside attached messages; else the first such text/html part (with
// `html` true). Null when the message has neither.
const MimePart* MainTextPart(const MimePart& body, bool* html);

// A name from a message safe to create in any folder: no path separators, control
// characters or characters other systems forbid, not "." or "..", not empty, at most
// 200 bytes of UTF-8 with the extension kept.
std::string SafeFileName(std::string_view name);

}  // namespace corvane
