#include "host/tui/columns.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace host {

namespace {

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!part.empty() && part.front() == ' ') part.erase(0, 1);
    while (!part.empty() && part.back() == ' ') part.pop_back();
    parts.push_back(part);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::string DefaultColumnTitle(const std::string& type) {
  if (type.empty()) return "";
  switch (type[0]) {
    case 'N': return "Name";
    case 'S': return "Size";
    case 'P': return "Packed";
    case 'D': return "Date";
    case 'T': return "Time";
    case 'A': return "Attr";
    case 'O': return "Owner";
    default: return "";
  }
}

namespace {

// Gives fixed columns that need more cells a fair share of `budget` each, a share not
// used by one going to the others.
void GrowFixedColumns(std::vector<Column>& columns, const ColumnNeed& need, int budget) {
  std::vector<int> extra(columns.size(), 0);
  for (size_t c = 0; c < columns.size(); ++c) {
    if (columns[c].width > 0) extra[c] = std::max(0, need(columns[c]) - columns[c].width);
  }
  for (;;) {
    int wanting = 0;
    for (int e : extra) wanting += e > 0 ? 1 : 0;
    if (wanting == 0 || budget <= 0) return;
    int share = std::max(1, budget / wanting);
    for (size_t c = 0; c < columns.size() && budget > 0; ++c) {
      int given = std::min({extra[c], share, budget});
      columns[c].width += given;
      extra[c] -= given;
      budget -= given;
    }
  }
}

}  // namespace

std::vector<Column> LayoutColumns(const std::string& types, const std::string& widths,
                                  const std::vector<std::string>& titles, int inner_width, const ColumnNeed& need) {
  std::vector<std::string> type_list = Split(types.empty() ? "N" : types);
  std::vector<std::string> width_list = Split(widths);
  std::vector<Column> columns;
  for (size_t i = 0; i < type_list.size(); ++i) {
    Column column;
    column.type = type_list[i];
    for (char& c : column.type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (column.type.empty()) continue;
    column.width = i < width_list.size() ? std::max(0, std::atoi(width_list[i].c_str())) : 0;
    if (i < titles.size()) column.title = titles[i];
    columns.push_back(column);
  }
  if (columns.empty()) columns.push_back({"N", "", 0, 0});
  // Drop columns from the right until the fixed ones and the separators fit with at
  // least one cell for each shared column.
  for (;;) {
    int fixed = 0, shared = 0;
    for (const Column& c : columns) {
      if (c.width > 0) fixed += c.width;
      else ++shared;
    }
    int needed = fixed + shared + static_cast<int>(columns.size()) - 1;
    if (needed <= inner_width || columns.size() == 1) break;
    columns.pop_back();
  }
  int fixed = 0, shared = 0;
  for (const Column& c : columns) {
    if (c.width > 0) fixed += c.width;
    else ++shared;
  }
  int rest = inner_width - fixed - (static_cast<int>(columns.size()) - 1);
  // The shared columns keep at least half of their room, and never fewer than
  // kSharedKeeps cells each: they hold the longest texts, such as a subject.
  constexpr int kSharedKeeps = 30;
  int budget = rest - std::max((rest + 1) / 2, kSharedKeeps * shared);
  if (shared > 0 && need && budget > 0) {
    int before = 0, after = 0;
    for (const Column& c : columns) before += c.width;
    GrowFixedColumns(columns, need, budget);
    for (const Column& c : columns) after += c.width;
    rest -= after - before;
  }
  if (shared == 0) {
    // The last column takes what is left (or gives up what does not fit).
    columns.back().width = std::max(1, columns.back().width + rest);
  } else {
    int each = std::max(1, rest / shared), extra = std::max(0, rest - each * shared);
    for (Column& c : columns) {
      if (c.width == 0) {
        c.width = each + (extra > 0 ? 1 : 0);
        if (extra > 0) --extra;
      }
    }
  }
  int x = 0;
  for (Column& c : columns) {
    c.width = std::min(c.width, std::max(1, inner_width - x));
    c.x = x;
    x += c.width + 1;
  }
  while (columns.size() > 1 && columns.back().x >= inner_width) columns.pop_back();
  return columns;
}

}  // namespace host
