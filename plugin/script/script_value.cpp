/*
 * Builds script values and does wrapping 32-bit arithmetic on them. Every Text constructor builds
 * its result in a temporary through Allocate and moves it into the target only on success, so a
 * length or memory failure leaves the target as it was. The sum in SetConcatenation is checked
 * against `max_length` before it is formed, so it cannot overflow. The Wrapping functions do the
 * operation in uint32_t, where overflow is defined, and cast back.
 */
#include "plugin/script/script_value.h"

#include <cstring>
#include <new>

namespace corvane {

namespace {

// A buffer for a Text of `length` bytes, which the caller fills, and its NUL.
bool Allocate(ScriptValue& value, size_t length, size_t max_length) {
  // With length 5 the buffer is 6 bytes, and byte 5 holds the NUL.
  if (length > max_length) return false;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[length + 1]);
  if (!buffer) return false;
  buffer[length] = '\0';
  // The integer field is zeroed so that a Text never carries a stale number.
  value.kind = kValueText;
  value.integer = 0;
  value.text = std::move(buffer);
  value.length = length;
  return true;
}

}  // namespace

void SetInteger(ScriptValue& value, int32_t number) {
  value.kind = kValueInteger;
  value.integer = number;
  value.text.reset();
  value.length = 0;
}

bool SetText(ScriptValue& value, const char* bytes, size_t length, size_t max_length) {
  ScriptValue made;
  if (!Allocate(made, length, max_length)) return false;
  // An empty Text skips memcpy, so `bytes` may then be null.
  if (length > 0) std::memcpy(made.text.get(), bytes, length);
  value = std::move(made);
  return true;
}

bool SetConcatenation(ScriptValue& value, const ScriptValue& left, const ScriptValue& right, size_t max_length) {
  // Checking the remaining room keeps the sum in range. With max 10, left 6 and right 5, right
  // exceeds the remaining 4 and the call gives false.
  if (left.length > max_length || right.length > max_length - left.length) return false;
  ScriptValue made;
  if (!Allocate(made, left.length + right.length, max_length)) return false;
  if (left.length > 0) std::memcpy(made.text.get(), left.text.get(), left.length);
  if (right.length > 0) std::memcpy(made.text.get() + left.length, right.text.get(), right.length);
  value = std::move(made);
  return true;
}

bool CopyValue(ScriptValue& to, const ScriptValue& from, size_t max_length) {
  // Copying a value onto itself does nothing.
  if (&to == &from) return true;
  if (from.kind == kValueText) return SetText(to, from.text.get(), from.length, max_length);
  // ClearValue frees any Text that `to` held before kind and integer are copied.
  ClearValue(to);
  to.kind = from.kind;
  to.integer = from.integer;
  return true;
}

void ClearValue(ScriptValue& value) {
  value.kind = kValueNone;
  value.integer = 0;
  value.text.reset();
  value.length = 0;
}

const char* TextOf(const ScriptValue& value) {
  return value.kind == kValueText && value.text ? value.text.get() : "";
}

int32_t WrappingAdd(int32_t a, int32_t b) {
  // For example, 2147483647 + 1 gives -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrappingSubtract(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t WrappingMultiply(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

int32_t WrappingNegate(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

int32_t WrappingDivide(int32_t a, int32_t b) {
  // The one quotient that does not fit wraps back to the dividend.
  if (b == -1) return WrappingNegate(a);
  // For any divisor other than -1 the quotient fits; -2147483648 / -1 takes the branch above and
  // gives -2147483648.
  return a / b;
}

}  // namespace corvane
