// The values a script computes with and the variables that hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace corvane {

enum ValueKind { kValueNone = 0, kValueInteger = 1, kValueText = 2 };

// A value of kind none exists only in a variable while its first value is computed.
struct ScriptValue {
  int kind = kValueNone;
  int32_t integer = 0;
  std::unique_ptr<char[]> text;  // NUL-terminated bytes of a Text
  size_t length = 0;             // bytes of the Text before its NUL
};

constexpr size_t kVariableNameSize = 80;

struct ScriptVariable {
  char name[kVariableNameSize];  // lower case as scanned, at most 79 characters
  ScriptValue value;
};

// Every constructor of a value gives false when the memory for it cannot be had;
// `max_length` is the longest Text a run may build.
void SetInteger(ScriptValue& value, int32_t number);
bool SetText(ScriptValue& value, const char* bytes, size_t length, size_t max_length);
bool SetConcatenation(ScriptValue& value, const ScriptValue& left, const ScriptValue& right, size_t max_length);
bool CopyValue(ScriptValue& to, const ScriptValue& from, size_t max_length);
void ClearValue(ScriptValue& value);
const char* TextOf(const ScriptValue& value);  // "" for a value that holds no Text

// Signed 32-bit arithmetic that wraps around instead of overflowing.
int32_t WrappingAdd(int32_t a, int32_t b);
int32_t WrappingSubtract(int32_t a, int32_t b);
int32_t WrappingMultiply(int32_t a, int32_t b);
int32_t WrappingNegate(int32_t a);
int32_t WrappingDivide(int32_t a, int32_t b);  // b is not 0; truncates toward 0

}  // namespace corvane
