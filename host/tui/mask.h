// File masks as the selection keys take them: "*.txt,*.md" or "*.txt;*.md", with *
// for any text and ? for one character, letters compared without regard to case.
#pragma once

#include <string_view>

namespace host {

bool MatchMask(std::string_view masks, std::string_view name);

}  // namespace host
