/*
 * Keeps the record's owned lists: each extra header line and attachment name is a heap copy held
 * by a unique_ptr, so resetting or replacing its slot frees it.
 */
#include "plugin/compose/outgoing_message.h"

#include <cstring>
#include <new>

#include "plugin/shell/text.h"

namespace corvane {

namespace {

std::unique_ptr<char[]> CopyOf(const char* text) {
  const size_t length = std::strlen(text);
  // With nothrow, running out of memory yields an empty pointer, and the Add functions then return
  // false without counting a slot.
  std::unique_ptr<char[]> copy(new (std::nothrow) char[length + 1]);
  if (copy) CopyText(copy.get(), length + 1, text);
  return copy;
}

}  // namespace

// Assigning a fresh record frees the owned copies and also resets IgnoredHeaderTold, which Release
// keeps.
void ClearOutgoingMessage(OutgoingMessage* message) { *message = OutgoingMessage{}; }

void ReleaseOutgoingMessage(OutgoingMessage* message) {
  for (auto& line : message->ExtraHeaders) line.reset();
  for (auto& name : message->Attachments) name.reset();
  message->ExtraHeaderCount = 0;
  message->AttachmentCount = 0;
  message->BodyStart = 0;
}

bool AddExtraHeader(OutgoingMessage* message, const char* line) {
  if (message->ExtraHeaderCount >= kMaxExtraHeaders) return false;
  std::unique_ptr<char[]> copy = CopyOf(line);
  if (!copy) return false;
  message->ExtraHeaders[message->ExtraHeaderCount++] = std::move(copy);
  return true;
}

bool AddAttachment(OutgoingMessage* message, const char* file_name) {
  if (message->AttachmentCount >= kMaxAttachments) return false;
  std::unique_ptr<char[]> copy = CopyOf(file_name);
  if (!copy) return false;
  message->Attachments[message->AttachmentCount++] = std::move(copy);
  return true;
}

}  // namespace corvane
