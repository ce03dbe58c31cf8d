// The resume line an interrupted download leaves at the head of its file, read from
// the file as a later copy finds it. A line the program wrote itself always reads
// back as what it said; anything else must never be taken for an offset of 0 or
// below.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_host.h"
#include "fuzz/support/require.h"
#include "plugin/panel/resume_line.h"

using corvane_fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvane_fuzz::FuzzHost();
  const std::string path = corvane_fuzz::WriteFuzzFile("partial.eml", data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (long uid : {0L, 1L, 42L, 2147483647L}) {
    long offset = -7;
    if (corvane::CheckResumeFile(path.c_str(), uid, &offset) == corvane::ResumeCheck::kResumable) Require(offset > 0);
    offset = -7;
    if (corvane::ParseResumeLine(text.c_str(), uid, &offset)) Require(offset > 0);
  }

  // Numbers taken from the input, written and read back.
  uint64_t numbers[2] = {0, 0};
  for (size_t i = 0; i < size && i < 16; ++i) numbers[i / 8] = (numbers[i / 8] << 8) | data[i];
  const long uid = static_cast<long>(numbers[0]);
  const long offset = static_cast<long>(numbers[1]);
  char line[corvane::kResumeLineLength + 1];
  corvane::FormatResumeLine(line, sizeof(line), uid, offset);
  long back = 0;
  if (uid >= 0 && offset > 0 && uid < 10000000000000L && offset < 10000000000000L) {
    Require(corvane::ParseResumeLine(line, uid, &back) && back == offset);
  }
  return 0;
}
