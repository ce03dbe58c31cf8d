/*
 * Sends the files the host hands to the panel. PutFilesOf keeps non-directory items, may let the
 * user pick a mailbox, and asks how to send when there are several. It then runs SendEach or
 * SendAllAttached over one record. SendEach analyses each file, asks options and sends whole
 * messages; SendAllAttached fixes the options once and drives the builder through head, attachment
 * and end steps.
 */
#include "plugin/compose/put_files.h"

#include <cstdint>
#include <vector>

#include "plugin/compose/boundary.h"
#include "plugin/compose/choose_mailbox.h"
#include "plugin/compose/content_analysis.h"
#include "plugin/compose/message_builder.h"
#include "plugin/compose/outgoing_message.h"
#include "plugin/compose/send_context.h"
#include "plugin/compose/send_options.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

constexpr int kHowToSend = 160;
constexpr int kAllAttached = 161;
constexpr int kOnePerFile = 162;

bool IsFile(const PluginPanelItem& item) { return (item.FindData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0; }

int64_t SizeOf(const PluginPanelItem& item) {
  // Joins the two 32-bit halves: high 1 and low 5 give 4294967301.
  return (static_cast<int64_t>(item.FindData.nFileSizeHigh) << 32) | item.FindData.nFileSizeLow;
}

// 0: one message with all files attached, 1: one message per file, -1: Esc.
int AskHowToSend() {
  const char* const lines[] = {"", Msg(kHowToSend), Msg(kAllAttached), Msg(kOnePerFile)};
  return Startup.Message(Startup.ModuleNumber, 0, nullptr, lines, 4, 2);
}

int SendEach(SendContext* send, OutgoingMessage* message, const std::vector<PluginPanelItem*>& files) {
  const bool several = files.size() > 1;
  for (PluginPanelItem* item : files) {
    const char* name = item->FindData.cFileName;
    // Once SameForAll is set, later files keep the options chosen before and are analysed again
    // only with AnalyseEach.
    if (message->SameForAll == 0 || message->AnalyseEach != 0) AnalyseSource(send, name, message);
    if (message->SameForAll == 0 &&
        SendOptions(send, message, name, several, several && SearchHeader != 0) != 0) {
      return -1;
    }
    const int sent = SendMessage(send, message, name, SizeOf(*item));
    // The message is abandoned after every send, failed or not; a failure stops the loop with this
    // and later files still selected.
    AbandonMessage(send);
    if (sent != 0) return -1;
    item->Flags &= ~PPIF_SELECTED;
    ReleaseOutgoingMessage(message);
  }
  return 1;
}

// Options are fixed: 8-bit, attachment kind, console code page as source, the default target set.
// The boundary is made before the options dialog and the head.
int SendAllAttached(SendContext* send, OutgoingMessage* message, const std::vector<PluginPanelItem*>& files) {
  message->Bits = 8;
  message->Kind = kKindAttachment;
  message->SourceCharset[0] = '\0';
  CopyText(message->TargetCharset, DefaultOutCharset);
  MakeBoundary(message);
  if (ShortSendOptions(send, message) != 0) return -1;
  message->PartState = kStepHead;
  if (WriteMessagePart(send, message, nullptr, 0) != 0) return -1;
  message->PartState = kStepAttachment;
  for (PluginPanelItem* item : files) {
    if (WriteMessagePart(send, message, item->FindData.cFileName, SizeOf(*item)) != 0) return -1;
    item->Flags &= ~PPIF_SELECTED;
  }
  message->PartState = kStepEnd;
  const int ended = WriteMessagePart(send, message, nullptr, 0);
  AbandonMessage(send);
  return ended == 0 ? 1 : -1;
}

}  // namespace

int PutFilesOf(SendContext* send, bool choose_mailbox, PluginPanelItem* items, int count) {
  std::vector<PluginPanelItem*> files;
  for (int i = 0; i < count; ++i) {
    if (IsFile(items[i])) files.push_back(&items[i]);
  }
  if (files.empty()) return 1;
  if (choose_mailbox && ChooseMailbox(send) != 0) return -1;

  // Whatever stops the operation, even a fault, leaves no message half open.
  struct Abandon {
    SendContext* send;
    // Runs on every way out of the function, exception unwinding included.
    ~Abandon() { AbandonMessage(send); }
  } abandon{send};
  OutgoingMessage message;
  int result;
  // A single file goes as its own message without asking; any answer but 0 or 1 cancels.
  const int how = files.size() > 1 ? AskHowToSend() : 1;
  if (how == 0) {
    result = SendAllAttached(send, &message, files);
  } else if (how == 1) {
    result = SendEach(send, &message, files);
  } else {
    result = -1;
  }
  ReleaseOutgoingMessage(&message);
  // Only a mailbox chosen for this operation is forgotten; a panel's own current mailbox stays.
  if (choose_mailbox) send->CurrentMailbox = nullptr;
  return result;
}

}  // namespace corvane
