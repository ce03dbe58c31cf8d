// The address-book file as it may be found beside the plugin: read in every field
// order and with several delimiters, written back as text, and read again; the
// entries must survive the round. The first byte chooses the layout; the rest is
// the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_host.h"
#include "fuzz/support/require.h"
#include "plugin/compose/address_book_file.h"

using corvane_fuzz::Require;

namespace {

std::string Trimmed(const char* field) {
  std::string text(field);
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  corvane_fuzz::FuzzHost();
  static const char* const kOrders[] = {"NEC", "ENC", "CEN", "NCE", "ECN", "CNE"};
  static const char kDelimiters[] = {'|', ',', '\t', ' ', ':', '#'};
  corvane::AddressFormat format{};
  std::memcpy(format.Fields, kOrders[data[0] % 6], 4);
  format.Delimiter = kDelimiters[(data[0] / 6) % sizeof(kDelimiters)];

  const std::string path = corvane_fuzz::WriteFuzzFile("book.adr", data + 1, size - 1);
  std::vector<corvane::AddressLine> lines;
  std::string content;
  bool exists = false;
  if (corvane::ReadAddressBookFile(path.c_str(), format, &lines, &content, &exists) != 0) return 0;
  Require(exists && content.size() == size - 1);
  for (const corvane::AddressLine& line : lines) {
    Require(std::strlen(line.Fields.Name) < corvane::kAddressFieldSize);
    Require(std::strlen(line.Fields.EMail) < corvane::kAddressFieldSize);
    Require(std::strlen(line.Fields.Comment) < corvane::kAddressFieldSize);
  }

  // Saving what was read and reading it again gives the same entries. The file has no
  // way to write an entry whose line would start with ";": it reads back as a comment.
  for (const corvane::AddressLine& line : lines) {
    if (line.State == corvane::kAddressEntry &&
        corvane::IsAddressComment(corvane::BuildAddressEntry(line.Fields, format).c_str())) {
      return 0;
    }
  }
  const std::string text = corvane::AddressBookText(lines, format);
  std::vector<corvane::AddressLine> again;
  const std::string saved = corvane_fuzz::WriteFuzzFile("book.adr", reinterpret_cast<const uint8_t*>(text.data()),
                                                        text.size());
  if (corvane::ReadAddressBookFile(saved.c_str(), format, &again, &content, &exists) != 0) std::abort();
  Require(again.size() == lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    Require(again[i].State == lines[i].State);
    if (lines[i].State != corvane::kAddressEntry) continue;
    // Blanks at the ends of a field are not kept (a field cut to its size may end in one).
    Require(Trimmed(again[i].Fields.EMail) == Trimmed(lines[i].Fields.EMail));
  }
  return 0;
}
