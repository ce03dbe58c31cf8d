// A whole SMTP conversation as a server might hold it (its replies separated by the
// byte 0x1E), held with one session over the loopback: greeting, HELO or EHLO with its AUTH list, AUTH LOGIN or PLAIN, MAIL FROM,
// RCPT TO, DATA, the text and QUIT. The first byte chooses HELO or EHLO; the rest is
// what the server says. Multi-line replies, their codes and the AUTH mechanisms
// listed are all read from it.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_host.h"
#include "fuzz/support/loopback_server.h"
#include "plugin/net/smtp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  corvane_fuzz::FuzzHost();
  static corvane_fuzz::LoopbackServer server;
  const bool authenticate = (data[0] & 1) != 0;
  server.Serve(data + 1, size - 1);
  {
    corvane::SMTP smtp(0, "");
    const int greeted = authenticate ? smtp.HelloAuth("127.0.0.1", server.port(), "user", "secret")
                                     : smtp.Hello("127.0.0.1", server.port());
    if (greeted == 1 && smtp.MailFrom("ann@example.org") == 1 && smtp.RcptTo("bob@example.org") == 1 &&
        smtp.Data() == 1) {
      // Only crashes count here; what each step answers does not.
      (void)smtp.SendText("Subject: hi\r\n\r\nbody\r\n", 0);
      (void)smtp.SendText(".\r\n", 1);
    }
    (void)smtp.LastError();
    (void)smtp.Quit();
  }
  server.Finish();
  return 0;
}
