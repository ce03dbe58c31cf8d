// The item-count progress box of a listing: "name : done/total" over a bar of cells
// that fill as items are done. Drawn when made; the screen is restored when it goes.
#pragma once

#include "plugin/shell/saved_screen.h"

namespace corvane {

class Bar {
 public:
  // Cells beyond 189 do not fit the bar line and are left out.
  Bar(int total, const char* name, int width);
  // Fills width x done / total cells (never fewer than before) and redraws. Gives 0.
  int Update(int done);

 private:
  void Draw(int done);

  SavedScreen screen_;
  int total_;
  int width_;
  char name_[200];
  char title_[200];
  char line_[200];
};

}  // namespace corvane
