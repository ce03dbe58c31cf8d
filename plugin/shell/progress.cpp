/*
 * Computes transfer speeds and draws the progress box. A Progress saves the screen through its
 * SavedScreen member first, formats its title once and redraws title and status on each Update.
 */
#include "plugin/shell/progress.h"

#include <climits>

#include "platform/clock.h"
#include "plugin/shell/message_format.h"

namespace corvane {

int TransferSpeed(int64_t done, uint32_t elapsed_ms) {
  if (elapsed_ms == 0 || done <= 0) return 0;
  // In 64 bits: done x 1000 passes 32 bits after 2 MB.
  int64_t speed = elapsed_ms <= 10000 ? done * 1000 / elapsed_ms : done / (elapsed_ms / 1000);
  return speed > INT_MAX ? INT_MAX : static_cast<int>(speed);
}

Progress::Progress(int total, const char* name) : total_(total), start_(platform::TickCount()), status_{} {
  FormatMsg(title_, sizeof(title_), 81, "Transferring %s", name != nullptr ? name : "");
}

int Progress::Update(int64_t done) {
  if (done > total_) done = total_;
  if (done < 0) done = 0;
  int speed = TransferSpeed(done, platform::TickCount() - start_);
  FormatMsg(status_, sizeof(status_), 82, "%d of %d bytes, %d bytes/s", static_cast<int>(done), total_, speed);
  const char* items[] = {title_, "", status_, ""};
  DrawStatusBox(items, 4);
  return 0;
}

}  // namespace corvane
