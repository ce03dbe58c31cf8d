// The scanner of the message script language: cuts the loaded text into tokens one
// at a time, in place, and can step back over the token it has just read.
#pragma once

#include "plugin/script/script_context.h"

namespace corvane {

// Reads the next token into context.token and gives its kind. At the end of the
// text every call gives the end token (a Delimiter with code 11) without moving.
TokenKind ScanToken(ScriptContext& context);

// Moves the scan position back to the start of the current token, which stays as it
// was, so that the next ScanToken reads it again.
void PutBackToken(ScriptContext& context);

// Turns `word` into lower case and gives its keyword code, or 0.
int LookupKeyword(char* word);

// Gives the function code of a lower-case `word`, or 0, and sets its argument count.
int LookupFunction(const char* word, int* argument_count);

// True when the current token is the Delimiter written `text`.
bool IsDelimiter(const Token& token, const char* text);

// The line the current token starts on: 1 + the LF bytes before it. An error found
// at a line end is so reported on the line it ends. 1 before any text is loaded.
int CurrentLine(const ScriptContext& context);

}  // namespace corvane
