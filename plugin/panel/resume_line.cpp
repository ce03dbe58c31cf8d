/*
 * Writes and reads the line that heads a partial IMAP4 download. FormatResumeLine pads both
 * numbers to 13 digits, ParseResumeLine reads them back through ReadNumber, and CheckResumeFile
 * hands it the file's first line.
 */
#include "plugin/panel/resume_line.h"

#include <cstdio>
#include <cstring>

#include "plugin/shell/text.h"

namespace corvane {

namespace {

// The 51-character line that FormatResumeLine writes fits with room to spare.
constexpr size_t kFirstLineSize = 99;  // 98 characters and the terminator
constexpr int kMaxDigits = 13;

// Reads up to 13 decimal digits; false when there are none or more.
bool ReadNumber(const char** p, long* value) {
  *value = 0;
  int digits = 0;
  while (**p >= '0' && **p <= '9') {
    // A 14th digit fails the read, matching the 13-digit fields that FormatResumeLine writes.
    if (++digits > kMaxDigits) return false;
    *value = *value * 10 + (**p - '0');
    ++*p;
  }
  return digits > 0;
}

}  // namespace

void FormatResumeLine(char* line, size_t capacity, long uid, long offset) {
  FormatText(line, capacity, "%s%013ld:%013ld\r\n", kResumeLinePrefix, uid, offset);
}

bool ParseResumeLine(const char* line, long uid, long* offset) {
  if (std::strncmp(line, kResumeLinePrefix, kResumeLinePrefixLength) != 0) return false;
  const char* p = line + kResumeLinePrefixLength;
  long found_uid = 0;
  long found_offset = 0;
  if (!ReadNumber(&p, &found_uid) || *p++ != ':' || !ReadNumber(&p, &found_offset)) return false;
  // A wrong identifier is refused, and so is an offset of 0, which is the line a completed resume
  // leaves: "...:0000000000000" is never resumable.
  if (found_uid != uid || found_offset == 0) return false;
  *offset = found_offset;
  return true;
}

ResumeCheck CheckResumeFile(const char* path, long uid, long* offset) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return ResumeCheck::kCannotOpen;
  char line[kFirstLineSize] = {};
  // An empty file or a read error leaves the line empty, and the prefix check then gives
  // kNotResumable.
  if (std::fgets(line, sizeof(line), file) == nullptr) line[0] = '\0';
  std::fclose(file);
  return ParseResumeLine(line, uid, offset) ? ResumeCheck::kResumable : ResumeCheck::kNotResumable;
}

}  // namespace corvane
