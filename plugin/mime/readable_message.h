// A message as a person reads it: From, To, Cc, Date in local time and Subject,
// decoded; the text (an HTML-only message as text); then the attachments with their
// sizes. UTF-8, lines ending in LF; the caller brings it into the console code page.
#pragma once

#include <string>
#include <string_view>

#include "plugin/mime/mime_part.h"
#include "plugin/mime/parsed_message.h"

namespace corvane {

std::string ReadableMessage(const ParsedMessage& message);

// The decoded content of one part as readable text: text in its character set as
// UTF-8, HTML as text; other parts as they are.
std::string ReadablePart(std::string_view content, const MimePart& part);

// Line ends made LF.
std::string UnixLines(std::string_view text);

}  // namespace corvane
