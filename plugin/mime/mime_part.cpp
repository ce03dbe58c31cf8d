#include "plugin/mime/mime_part.h"

namespace corvane {

std::string ChildSection(const std::string& prefix, int index) {
  std::string number = std::to_string(index);
  return prefix.empty() ? number : prefix + "." + number;
}

long long DecodedSizeEstimate(const MimePart& part) {
  if (part.size < 0) return -1;
  if (part.encoding == "base64") {
    // Lines of 76 characters and a CRLF carry 57 bytes.
    return part.size * 57 / 78;
  }
  if (part.encoding == "quoted-printable") return part.size;  // close enough for text
  return part.size;
}

}  // namespace corvane
