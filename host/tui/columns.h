// The columns of a panel view mode: types ("N,S,C0,D,T"), widths ("10,6,0") and
// titles, laid out in the width a panel has. Width 0 shares what the fixed columns
// leave; columns that do not fit are dropped from the right. On a wide panel a fixed
// column whose texts are longer than its width grows into what the shared columns
// can spare: they keep at least half of their room and 30 cells each (a subject
// stays readable), so the growth shows on a wide screen or a full-screen list.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

struct Column {
  std::string type;   // upper case: N, S, C0..C9, D, T, DM, ...
  std::string title;  // console bytes; empty gives the host's own title
  int x = 0;          // offset inside the panel's inner area
  int width = 0;
};

// The cells a column's longest text needs (0: no more than its width).
using ColumnNeed = std::function<int(const Column&)>;

// Lays out the columns in `inner_width` cells, one cell of separator between two.
std::vector<Column> LayoutColumns(const std::string& types, const std::string& widths,
                                  const std::vector<std::string>& titles, int inner_width,
                                  const ColumnNeed& need = {});

// The host's title of a column type ("Name", "Size", "Date", ...).
std::string DefaultColumnTitle(const std::string& type);

}  // namespace host
