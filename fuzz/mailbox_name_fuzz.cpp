// Mailbox names in modified UTF-7, as a server sends them in LIST answers: decoding
// never reads or writes out of bounds, what decodes encodes back to the same name, and
// every name the user types encodes to something that decodes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/require.h"
#include "platform/code_page.h"
#include "platform/text_conversion.h"
#include "plugin/net/modified_utf7.h"

using corvane_fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::SetConsoleCodePage(platform::kUtf8CodePage);
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::string decoded;
  if (corvane::DecodeMailboxName(text, &decoded)) {
    std::string again;
    Require(corvane::DecodeMailboxName(corvane::EncodeMailboxName(decoded), &again) && again == decoded);
  } else {
    Require(corvane::MailboxNameForDisplay(text) == text);
  }

  // Typed text: every name goes out as something the server can read back.
  const std::string wire = corvane::EncodeMailboxName(text);
  std::string back;
  Require(corvane::DecodeMailboxName(wire, &back) && back == platform::ValidUtf8(text));
  return 0;
}
