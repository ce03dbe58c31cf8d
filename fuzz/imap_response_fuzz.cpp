// A whole IMAP4 conversation as a server might hold it (its responses separated by
// the byte 0x1E), held with one session over the loopback: greeting, LOGIN, CAPABILITY,
// the panel's folder listing (LIST and the
// STATUS commands sent together), SELECT, the listing's bulk FETCH of the messages,
// the fetches that cut a message's literals out (whole, preview, the rest of a
// resumed one), a UID check, STORE, EXPUNGE, NOOP and LOGOUT. Tags run CVL1, CVL2, ...
// in that order. The response reader, its literal scan, the typed values, the
// listing's slots and the literal location of the fetches all read what arrives.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/support/fuzz_host.h"
#include "fuzz/support/loopback_server.h"
#include "fuzz/support/require.h"
#include "plugin/net/imap.h"
#include "plugin/net/imap_listing_fetch.h"
#include "plugin/panel/corvane.h"
#include "plugin/panel/listing.h"
#include "plugin/panel/listing_levels.h"
#include "plugin/panel/message_identity.h"
#include "plugin/panel/panel_items.h"

using corvane_fuzz::Require;

namespace {

// Reads every byte a fetch handed over, and the zero after them.
void ReadAll(const char* data, int length) {
  if (data == nullptr) return;
  volatile unsigned sum = 0;
  for (int i = 0; i <= length; ++i) sum = sum + static_cast<unsigned char>(data[i]);
}

// The listing's fetch of two messages, its answers put into their slots.
void ReadListing(corvane::IMAP& imap) {
  corvane::MessageSlots slots(2, 1000);
  corvane::FetchListing(&imap, &slots, "(UID FLAGS RFC822.SIZE BODY.PEEK[HEADER.FIELDS (FROM)])", nullptr);
  for (long n = 1; n <= slots.size(); ++n) {
    const corvane::FetchedMessage& message = slots.at(n);
    Require(message.number == 0 || message.number >= 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvane_fuzz::FuzzHost();
  static corvane_fuzz::LoopbackServer server;
  server.Serve(data, size);
  // One panel for the whole run: making its character sets costs more than a run.
  static corvane::Corvane& panel = *new corvane::Corvane();
  {
    auto session = std::make_unique<corvane::IMAP>(false, "", 0);
    corvane::IMAP& imap = *session;
    panel.SetImap(std::move(session));
    if (imap.Connect("127.0.0.1", server.port()) == 0) {
      imap.Login("user", "secret");
      imap.Capability();
      PluginPanelItem* items = nullptr;
      int count = 0;
      if (corvane::ListFolders(&panel, &items, &count, OPM_FIND) && items != nullptr) {
        corvane::FreeFindDataOf(items, count);
      }
      imap.Select("INBOX");
      ReadListing(imap);
      long uid = 0;
      imap.FetchUid(1, &uid);
      ReadAll(imap.FetchMessage(1, 64, nullptr), imap.DataLength);
      ReadAll(imap.FetchPreview(1, 16, nullptr), imap.DataLength);
      ReadAll(imap.FetchRange(1, 8, 32, nullptr), imap.DataLength);
      corvane::MessageHasUid(&imap, 1, uid);
      imap.UidStore("7");
      imap.Expunge();
      imap.Noop();
      imap.Logout();
    }
    (void)imap.LastError();
    panel.SetImap(nullptr);
  }
  server.Finish();
  return 0;
}
