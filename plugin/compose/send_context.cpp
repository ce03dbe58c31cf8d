#include "plugin/compose/send_context.h"

#include <utility>

namespace corvane {

void SendContext::SetSmtp(std::unique_ptr<SMTP> session) {
  std::unique_ptr<SMTP> old;
  {
    std::lock_guard<std::mutex> lock(smtp_mutex_);
    old = std::exchange(Smtp, std::move(session));
  }
  // Destroyed outside the lock: its orderly close may wait.
}

void SendContext::Break() {
  std::lock_guard<std::mutex> lock(smtp_mutex_);
  if (Smtp) Smtp->Socket.Cancel();
}

}  // namespace corvane
