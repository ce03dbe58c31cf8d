// What the viewer shows for a message (F3, Shift+F3 and the quick view): the message
// as a person reads it, in the console code page, then a line holding a form feed and
// the raw message as it came, which the viewer keeps one key away as a page of its own.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

std::string ReadableView(std::string_view message);

// Rewrites the message file at `path` as ReadableView gives it: false when it could not
// be read or written.
bool MakeReadableView(const char* path);

}  // namespace corvane
