#include "plugin/panel/unflushed_copies.h"

#include <cstring>
#include <vector>

#include "plugin/panel/flush_behind.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/message_format.h"
#include "plugin/shell/short_message.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// "%s could not be written to disk: %s. The file is emptied."
constexpr int kOneFailedMessage = 431;
// "%s and %d more could not be written to disk: %s. All are emptied."
constexpr int kSomeFailedMessage = 432;
// "Writing the copies to disk"
constexpr int kWaitingMessage = 433;
// "Nothing is deleted on the server."
constexpr int kNothingDeletedMessage = 434;

// One box for all of them: a disk that fails fails for many files at once.
bool Tell(const std::vector<FlushBehind::Failure>& failures, bool deleting) {
  if (failures.empty()) return true;
  const FlushBehind::Failure& first = failures.front();
  char text[1024];
  size_t length = 0;
  if (failures.size() == 1) {
    length = FormatMsg(text, sizeof(text), kOneFailedMessage,
                       "%s could not be written to disk: %s. The file is emptied.", first.name.c_str(),
                       std::strerror(first.error));
  } else {
    length = FormatMsg(text, sizeof(text), kSomeFailedMessage,
                       "%s and %d more could not be written to disk: %s. All are emptied.",
                       first.name.c_str(), static_cast<int>(failures.size() - 1), std::strerror(first.error));
  }
  if (deleting && length + 2 < sizeof(text)) {
    FormatText(text + length, sizeof(text) - length, " %s", Msg(kNothingDeletedMessage));
  }
  ShowError(text);
  return false;
}

}  // namespace

void TellUnflushedCopies() { (void)Tell(MessageCopyFlushes().TakeFailures(), false); }

bool WaitForCopiesOnDisk(bool before_deleting) {
  FlushBehind& flushes = MessageCopyFlushes();
  if (flushes.Busy()) {
    ShortMessage window(kWaitingMessage);
    flushes.WaitForAll();
  }
  return Tell(flushes.TakeFailures(), before_deleting);
}

}  // namespace corvane
