#include "plugin/compose/content_analysis.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/text_conversion.h"

#include "plugin/compose/editor_text.h"
#include "plugin/compose/message_template.h"
#include "plugin/compose/send_context.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// Looks at the bytes of a source: the first 2047 form the sample; a control byte
// (below 0x20 but TAB, LF and CR) or a byte above 0x7F anywhere sets its flag.
struct Scan {
  char sample[kAnalysisSampleSize + 1] = {};
  size_t sampled = 0;
  bool control = false;
  bool high = false;

  void Add(unsigned char c) {
    if (sampled < kAnalysisSampleSize) sample[sampled++] = static_cast<char>(c);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') control = true;
    if (c > 0x7F) high = true;
  }
  bool Decided() const { return control && high && sampled == kAnalysisSampleSize; }
};

// Read in blocks until the end or until nothing more can change the result.
void ScanFile(std::FILE* file, Scan* scan) {
  constexpr size_t kBlock = 1 << 16;
  std::unique_ptr<unsigned char[]> block(new unsigned char[kBlock]);
  while (!scan->Decided()) {
    const size_t got = std::fread(block.get(), 1, kBlock, file);
    size_t i = 0;
    for (; i < got && scan->sampled < kAnalysisSampleSize; ++i) scan->Add(block[i]);
    // Past the sample only the two flags can change: one pass over the block, in a
    // loop the compiler can widen.
    unsigned high = 0, control = 0;
    for (; i < got; ++i) {
      const unsigned c = block[i];
      high |= c >> 7;
      control |= static_cast<unsigned>(c < 0x20) & static_cast<unsigned>(c != '\t') & static_cast<unsigned>(c != '\n') &
                 static_cast<unsigned>(c != '\r');
    }
    scan->high = scan->high || high != 0;
    scan->control = scan->control || control != 0;
    if (got < kBlock) return;
  }
}

void ScanEditor(Scan* scan) {
  const char* text;
  int length;
  for (int i = 0; ReadEditorLine(i, &text, &length); ++i) {
    for (int k = 0; k < length; ++k) scan->Add(static_cast<unsigned char>(text[k]));
  }
}

// The set of the sample's 8-bit text as the host detects it among the entries 2 to 6,
// the last matching entry winning; empty (the console code page) when none matches.
// True when the sample's 8-bit bytes read as UTF-8; a character the sample's end cut
// off does not count against it.
bool SampleIsUtf8(const Scan& scan) {
  std::string_view sample(scan.sample, scan.sampled);
  bool high = false;
  for (char c : sample) high = high || static_cast<unsigned char>(c) >= 0x80;
  if (!high) return false;
  for (size_t cut = 0; cut <= 3 && cut < sample.size(); ++cut) {
    if (platform::IsValidUtf8(sample.substr(0, sample.size() - cut))) return true;
    if (scan.sampled < kAnalysisSampleSize) return false;  // the whole source: nothing was cut
  }
  return false;
}

void DetectSourceCharset(SendContext* send, const Scan& scan, OutgoingMessage* message) {
  message->SourceCharset[0] = '\0';
  // UTF-8 is recognised first: the host's detector knows only the 8-bit sets.
  if (SampleIsUtf8(scan)) {
    CopyText(message->SourceCharset, "utf-8");
    return;
  }
  char copy[kAnalysisSampleSize + 1];
  size_t length = 0;
  for (; length < scan.sampled && scan.sample[length] != '\0'; ++length) {
    unsigned char c = static_cast<unsigned char>(scan.sample[length]);
    copy[length] = c < 0x80 ? ' ' : static_cast<char>(c);
  }
  copy[length] = '\0';
  const CharsetTable* table = send->Charsets;
  if (table == nullptr || Startup.CharTable == nullptr || length == 0) return;
  const int detected = Startup.CharTable(FCT_DETECT, copy, static_cast<int>(length));
  if (detected < 0) return;
  for (int i = 2; i < kCharsetCount; ++i) {
    if (table->Entries[i].TableNumber == detected) CopyText(message->SourceCharset, table->Entries[i].Name);
  }
}

}  // namespace

int KindOfSample(const char* sample, bool control) {
  if (control) return kKindAttachment;
  char upper[kAnalysisSampleSize + 1];
  CopyText(upper, sample);
  UpperAscii(upper);
  return FindText(upper, "<HTML>") != nullptr ? kKindHtmlText : kKindPlainText;
}

void AnalyseSource(SendContext* send, const char* file_name, OutgoingMessage* message) {
  message->Bits = 8;
  message->Kind = kKindAttachment;
  message->SourceCharset[0] = '\0';
  CopyText(message->TargetCharset, DefaultOutCharset);
  message->BodyStart = 0;

  std::unique_ptr<std::FILE, FileCloser> file;
  if (file_name != nullptr) {
    file.reset(std::fopen(file_name, "rb"));
    if (!file) return;
  }
  if (SearchHeader != 0) {
    if (file) {
      ReadHeaderBlock(send, file.get(), message);
    } else {
      ReadEditorHeaderBlock(send, message);
    }
  }
  Scan scan;
  if (file) {
    ScanFile(file.get(), &scan);
  } else {
    ScanEditor(&scan);
  }
  if (scan.high) {
    message->Bits = 8;
    DetectSourceCharset(send, scan, message);
  } else {
    message->Bits = 7;
    CopyText(message->SourceCharset, "us-ascii");
  }
  message->Kind = KindOfSample(scan.sample, scan.control);
}

}  // namespace corvane
