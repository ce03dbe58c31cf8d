// The histories of edit fields (DIF_HISTORY), kept in the registry under the host's
// own key: one key per history name, its entries as values "0" (the latest) to "15".
#pragma once

#include <string>
#include <vector>

namespace host {

inline constexpr const char* kHistoryKey = "Software\\Corvane\\Host\\History";

class History {
 public:
  static constexpr size_t kLimit = 16;
  explicit History(std::string root = kHistoryKey) : root_(std::move(root)) {}

  // The entries of a history, latest first.
  std::vector<std::string> Entries(const std::string& name) const;
  // Puts the text first; an equal older entry goes, the oldest beyond the limit too.
  void Add(const std::string& name, const std::string& text);

 private:
  std::string KeyOf(const std::string& name) const;
  std::string root_;
};

}  // namespace host
