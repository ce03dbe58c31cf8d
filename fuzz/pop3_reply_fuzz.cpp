// A whole POP3 conversation as a server might hold it (its replies separated by the
// byte 0x1E), held with one session over the loopback: greeting, USER and PASS, STAT, LIST, TOP, RETR, DELE, NOOP, RSET, QUIT.
// The status line reader, the multi-line reader with its terminator and unstuffing,
// and the STAT and LIST parsers all read what arrives. Whatever the bytes, a session
// must never crash, read outside its buffers or keep counts its tables do not hold.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_host.h"
#include "fuzz/support/loopback_server.h"
#include "plugin/net/mail_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvane_fuzz::FuzzHost();
  static corvane_fuzz::LoopbackServer server;
  server.Serve(data, size);
  {
    corvane::MailClient client(0, "", 0);
    if (client.Login("127.0.0.1", "user", "secret", server.port()) == 1) {
      if (client.Stat() == 1) {
        // What the panel does with a listing: every number it announced is looked up.
        const int count = client.Count;
        if (client.List() == 1) {
          for (int i = 1; i <= count && i <= 64; ++i) (void)client.SizeOf(i);
        }
      }
      // Only crashes count here; what each command answers does not.
      client.Top(1, 0);
      const int numbers[] = {1, 2, 3};
      (void)client.TopEach(numbers, 3, 0, [](int, const char* text, size_t length) {
        volatile unsigned sum = 0;
        for (size_t i = 0; text != nullptr && i < length; ++i) sum = sum + static_cast<unsigned char>(text[i]);
      });
      size_t streamed = 0;
      (void)client.RetrieveInto(3, corvane::kRetrieveSilent, [](const char*, size_t) { return true; }, &streamed);
      (void)client.Retrieve(1, 0);
      (void)client.Retrieve(2, corvane::kRetrieveSilent);
      // The panel reads every byte of the reply and its terminating zero.
      const char* text = client.MessageText();
      const size_t length = client.MessageLength();
      volatile unsigned sum = 0;
      for (size_t i = 0; i <= length; ++i) sum = sum + static_cast<unsigned char>(text[i]);
      (void)client.Delete(1);
      client.Noop();
      (void)client.Reset();
    }
    (void)client.LastError();
    (void)client.Quit();
  }
  server.Finish();
  return 0;
}
