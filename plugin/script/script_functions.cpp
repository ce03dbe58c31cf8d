/*
 * Runs the script's built-in functions once their arguments are evaluated. RunBuiltin checks the
 * argument kinds against each function's signature, then dispatches on the function code to small
 * helpers. These read or change the editor's lines, convert and cut values, show a message box or
 * read the clock. Every Text result passes through GiveText, which applies the context's text
 * limit and records a failure in the context. On the UTF-8 console page, lengths and positions in
 * strlen, substr and strstr count characters rather than bytes.
 */
#include "plugin/script/script_functions.h"

#include <cstring>
#include <string_view>

#include "api/plugin_api.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/text_conversion.h"
#include "plugin/script/script_editor.h"
#include "plugin/script/script_lexer.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

constexpr int kAny = kValueNone;
constexpr int kInt = kValueInteger;
constexpr int kText = kValueText;

// The kinds each function takes, by function code.
struct Signature {
  int count;
  int kinds[kMaxArguments];
};

Signature SignatureOf(int function) {
  switch (function) {
    case kFunctionLine:
    case kFunctionDelline:
    case kFunctionString:
    case kFunctionChar:
    case kFunctionRandom:
      return {1, {kInt}};
    case kFunctionStrlen:
    case kFunctionInteger:
    case kFunctionStrlwr:
    case kFunctionStrupr:
      return {1, {kText}};
    case kFunctionSetline:
      return {2, {kText, kInt}};
    case kFunctionInsline:
      return {2, {kInt, kInt}};
    case kFunctionMessage:
      return {1, {kAny}};
    case kFunctionSubstr:
      return {3, {kText, kInt, kInt}};
    case kFunctionStrstr:
      return {2, {kText, kText}};
    default:  // nlines, date, time
      return {0, {}};
  }
}

// `arguments` must hold as many values as the signature counts. A kAny entry accepts any kind, so
// message takes either an Integer or a Text.
bool KindsMatch(int function, const ScriptValue* arguments) {
  const Signature signature = SignatureOf(function);
  for (int i = 0; i < signature.count; ++i) {
    if (signature.kinds[i] != kAny && arguments[i].kind != signature.kinds[i]) return false;
  }
  return true;
}

int GiveText(ScriptContext& context, ScriptValue& result, const char* bytes, size_t length) {
  // A false return from SetText, which is given the context's text limit, is recorded as
  // kScriptNoMemory.
  if (!SetText(result, bytes, length, context.limits.max_text_length)) return Fail(context, kScriptNoMemory);
  return 0;
}

// The number at the start of a text: blanks, an optional sign, decimal digits.
int32_t LeadingInteger(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  // Example: for "  -42abc" the blanks are skipped, '-' sets negative, and 4 and 2 build 42,
  // stopping at 'a', so the result is -42. A text without digits gives 0. Digits accumulate in an
  // unsigned value, so large numbers wrap modulo 2^32.
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<uint32_t>(*text - '0');
  return negative ? WrappingNegate(static_cast<int32_t>(value)) : static_cast<int32_t>(value);
}

// On the UTF-8 console page text counts characters; on the 8-bit page a byte is one.
size_t CharacterCount(const ScriptValue& text) {
  if (!platform::ConsoleIsUtf8()) return text.length;
  return platform::Utf8Length(std::string_view(text.text.get(), text.length));
}

size_t CharacterOffset(const ScriptValue& text, size_t index) {
  // On the 8-bit page an index past the end is clamped to the length.
  if (!platform::ConsoleIsUtf8()) return index < text.length ? index : text.length;
  return platform::Utf8Offset(std::string_view(text.text.get(), text.length), index);
}

int Substring(ScriptContext& context, const ScriptValue& text, int32_t start, int32_t count, ScriptValue& result) {
  // Example: for "abcdef" with start 2 and count 3, from is 2 and to is 5, giving "cde". A
  // negative count takes everything from start, giving "cdef". A negative start, or one at or past
  // the character count, gives an empty Text rather than an error.
  if (start < 0 || static_cast<size_t>(start) >= CharacterCount(text)) return GiveText(context, result, "", 0);
  const size_t from = CharacterOffset(text, static_cast<size_t>(start));
  size_t to = text.length;
  if (count >= 0) to = CharacterOffset(text, static_cast<size_t>(start) + static_cast<size_t>(count));
  return GiveText(context, result, text.text.get() + from, to - from);
}

int ChangeCase(ScriptContext& context, const ScriptValue& text, bool upper, ScriptValue& result) {
  // The case change works on a copy, so the argument keeps its text and result is replaced only
  // once the copy succeeded.
  ScriptValue copy;
  if (GiveText(context, copy, text.text.get(), text.length) != 0) return 1;
  if (upper) {
    UpperAscii(copy.text.get());
  } else {
    LowerAscii(copy.text.get());
  }
  result = std::move(copy);
  return 0;
}

void ShowMessage(const ScriptValue& value) {
  char number[16];
  const char* text = TextOf(value);
  if (value.kind != kValueText) {
    FormatText(number, sizeof(number), "%d", value.integer);
    text = number;
  }
  // Without a host Message callback the call does nothing and the script goes on.
  if (Startup.Message == nullptr) return;
  const char* items[] = {"", text, "", Msg(11)};
  Startup.Message(Startup.ModuleNumber, 0, nullptr, items, 4, 1);
}

int LineText(ScriptContext& context, int32_t line, ScriptValue& result) {
  const char* text = nullptr;
  int length = 0;
  if (!EditorLineText(line, &text, &length)) return Fail(context, kScriptEditorRefused);
  // A Text ends at its first NUL.
  return GiveText(context, result, text, strnlen(text, static_cast<size_t>(length)));
}

}  // namespace

int RunBuiltin(ScriptContext& context, int function, const ScriptValue* arguments, ScriptValue& result) {
  if (!KindsMatch(function, arguments)) return Fail(context, kScriptBadCall);
  const ScriptValue& first = arguments[0];
  const ScriptValue& second = arguments[1];
  char buffer[32];
  // Setting 0 first means setline, delline, insline and message, which set nothing else, give the
  // Integer 0.
  SetInteger(result, 0);
  switch (function) {
    case kFunctionNlines: {
      int count = 0;
      if (!EditorLineCount(&count)) return Fail(context, kScriptEditorRefused);
      SetInteger(result, count);
      return 0;
    }
    case kFunctionLine:
      return LineText(context, first.integer, result);
    case kFunctionStrlen:
      SetInteger(result, static_cast<int32_t>(CharacterCount(first)));
      return 0;
    case kFunctionSetline:
      // setline takes the Text first and the line number second.
      EditorSetLineText(second.integer, first.text.get(), static_cast<int>(first.length));
      return 0;
    case kFunctionDelline:
      // A line that cannot be reached is left alone rather than deleting the line
      // the cursor happens to be on.
      if (EditorMoveCursor(first.integer, 0, false)) EditorDeleteCursorLine();
      return 0;
    case kFunctionInsline:
      // The second argument is passed to the move as a flag (non-zero or not). The line is broken
      // at the cursor only if the move succeeded.
      if (EditorMoveCursor(first.integer, 0, second.integer != 0)) EditorBreakCursorLine();
      return 0;
    case kFunctionString: {
      const size_t length = FormatText(buffer, sizeof(buffer), "%d", first.integer);
      return GiveText(context, result, buffer, length);
    }
    case kFunctionInteger:
      SetInteger(result, LeadingInteger(first.text.get()));
      return 0;
    case kFunctionMessage:
      ShowMessage(first);
      return 0;
    case kFunctionChar: {
      // Only the low byte is used, so 321 & 0xFF is 65. Byte 0 gives an empty Text, since a Text
      // ends at its first NUL.
      const char byte = static_cast<char>(first.integer & 0xFF);
      return GiveText(context, result, &byte, byte == '\0' ? 0 : 1);
    }
    case kFunctionSubstr:
      return Substring(context, first, second.integer, arguments[2].integer, result);
    case kFunctionStrlwr:
    case kFunctionStrupr:
      return ChangeCase(context, first, function == kFunctionStrupr, result);
    case kFunctionStrstr: {
      // The search works on bytes and stops at each text's first NUL. The match's byte offset is
      // then turned into a character position on the UTF-8 page: "l" in "héllo" is at byte 3 but
      // character 2.
      const char* found = std::strstr(first.text.get(), second.text.get());
      if (found == nullptr) {
        SetInteger(result, -1);
        return 0;
      }
      const size_t bytes = static_cast<size_t>(found - first.text.get());
      SetInteger(result, static_cast<int32_t>(platform::ConsoleIsUtf8()
                                                  ? platform::Utf8Length(std::string_view(first.text.get(), bytes))
                                                  : bytes));
      return 0;
    }
    case kFunctionRandom: {
      // A non-negative number modulo n, so from 0 to |n| - 1 whatever the sign of n.
      if (first.integer == 0) return 0;
      // Example: a draw masked to 13 with n = -5 gives 13 % -5 = 3, because the C++ remainder
      // takes the sign of the dividend.
      const int32_t number = static_cast<int32_t>(context.random() & 0x7FFFFFFFu);
      SetInteger(result, number % first.integer);
      return 0;
    }
    case kFunctionDate: {
      const platform::LocalTime now = platform::GetLocalTime();
      const size_t length = FormatText(buffer, sizeof(buffer), "%02d.%02d.%04d", now.day, now.month, now.year);
      return GiveText(context, result, buffer, length);
    }
    case kFunctionTime: {
      const platform::LocalTime now = platform::GetLocalTime();
      const size_t length = FormatText(buffer, sizeof(buffer), "%02d:%02d:%02d", now.hour, now.minute, now.second);
      return GiveText(context, result, buffer, length);
    }
    default:
      // A code without a case here ends as kScriptBadCall.
      return Fail(context, kScriptBadCall);
  }
}

}  // namespace corvane
