// Parameters and header texts as a server hands them over on their own (an IMAP4
// BODYSTRUCTURE gives them undecoded): decoded as GMime decodes them in a message.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace corvane {

using MimeParameters = std::vector<std::pair<std::string, std::string>>;

// The file name that Content-Disposition (first) or Content-Type parameters give, in
// UTF-8: RFC 2231 continuations and character sets and RFC 2047 words decoded. Empty
// when neither names one.
std::string FileNameOf(const MimeParameters& disposition, const MimeParameters& type);

// A header text with its RFC 2047 words decoded, in UTF-8.
std::string DecodedHeaderText(const std::string& text);

}  // namespace corvane
