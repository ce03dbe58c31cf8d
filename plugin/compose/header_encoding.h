// Header values that are not plain ASCII, written so that every mail reader shows
// them: RFC 2047 encoded words for text and display names, and RFC 2231 parameters
// (beside an encoded-word form for older readers) for attachment file names.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The set non-ASCII header text is encoded in: the message's target set when it is
// a real set that holds every character of the text, else UTF-8.
std::string HeaderCharsetFor(std::string_view console, const char* target_charset);

// The set a Content-Type names for text in `target`: the console's own text ("")
// is named "utf-8" on the UTF-8 page.
std::string DeclaredCharset(const char* target);

// Unstructured text (Subject, Organization, a display name) in console text: as it
// is when plain ASCII, else as B encoded words of at most 75 characters each, folded
// onto continuation lines ("\r\n ").
std::string EncodeHeaderText(std::string_view console, const char* target_charset);

// One recipient entry, "Name <address>" or a bare address: the display name is
// encoded when it is not ASCII; the address is left as it stands.
std::string EncodeAddressEntry(std::string_view console, const char* target_charset);

// The address of a recipient entry: what stands between "<" and ">", or the whole
// entry without blanks.
std::string AddressOfEntry(std::string_view entry);
// True when the part before "@" holds only ASCII.
bool MailboxPartIsAscii(std::string_view address);

// `name="..."` for a file name given as it is on disk (UTF-8); a name that is not
// ASCII is given as an encoded word there and also as `name*=utf-8''%XX...`.
std::string FileNameParameters(const char* parameter, std::string_view utf8_name);

}  // namespace corvane
