// `corvane reg`: a command-line editor of the settings registry, for the hand edits
// that have no dialog. Texts are shown and taken in UTF-8 and stored in the console
// code page, as plugins read them.
//
//   corvane reg list [KEY]              subkeys and values of a key
//   corvane reg get KEY NAME            one value
//   corvane reg set KEY NAME TEXT       a text value (REG_SZ); warns when the text
//                                       is a number or replaces a number value
//   corvane reg setnum KEY NAME NUMBER  a number value (REG_DWORD)
//   corvane reg delete KEY [NAME]       a value, or a key without subkeys
//   corvane reg delete -r KEY           a key with everything below it
//   corvane reg export [KEY]            the tree below KEY as text, to standard output
//   corvane reg import [FILE]           values from that text (standard input for -)
//
// Key paths use "\" (or "/" when they hold no "\") between key names.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace host {

// The exit status: 0 done, 1 failed (said on err), 2 wrong usage.
int RunRegCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// The text form of one value: "text", dword:N or hex:.., as export writes it.
std::string FormatRegValue(uint32_t type, const std::string& data);
// Reads that form back; false when it is none.
bool ParseRegValue(const std::string& text, uint32_t* type, std::string* data);

}  // namespace host
