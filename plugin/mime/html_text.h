// An HTML part as text a person can read in the console: tags dropped, the contents
// of scripts, styles and the head left out, character references decoded, block
// elements and line breaks as line ends, and every link kept as its address after its
// text ("text <https://...>").
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// UTF-8 in, UTF-8 out.
std::string HtmlToText(std::string_view html);

}  // namespace corvane
