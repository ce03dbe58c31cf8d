/*
 * Draws a progress box whose bar line is kept between calls. Cells only ever turn from to-do to
 * done, and each Update redraws the title and the line.
 */
#include "plugin/shell/bar.h"

#include <cstring>

#include "plugin/shell/text.h"

namespace corvane {

namespace {

constexpr char kCellToDo = static_cast<char>(0xB1);  // medium shade in the console code page
constexpr char kCellDone = static_cast<char>(0xDB);  // full block
constexpr int kMargin = 5;

}  // namespace

Bar::Bar(int total, const char* name, int width) : total_(total), width_(width) {
  // 200 - 1 - 10 gives 189.
  constexpr int kMaxWidth = static_cast<int>(sizeof(line_)) - 1 - 2 * kMargin;
  if (width_ < 0) width_ = 0;
  if (width_ > kMaxWidth) width_ = kMaxWidth;
  CopyText(name_, name != nullptr ? name : "");
  std::memset(line_, ' ', sizeof(line_));
  std::memset(line_ + kMargin, kCellToDo, static_cast<size_t>(width_));
  // The line is five margin spaces, the cells, and five more spaces.
  line_[2 * kMargin + width_] = '\0';
  Draw(0);
}

int Bar::Update(int done) {
  // The product is taken in 64 bits so it cannot overflow. With width 40, done 3 and total 10, it
  // gives 12 cells.
  long long cells = total_ > 0 ? static_cast<long long>(width_) * done / total_ : 0;
  if (cells > width_) cells = width_;
  if (cells > 0) std::memset(line_ + kMargin, kCellDone, static_cast<size_t>(cells));
  Draw(done);
  return 0;
}

void Bar::Draw(int done) {
  FormatText(title_, sizeof(title_), "%s : %d/%d", name_, done, total_);
  const char* items[] = {title_, "", line_, ""};
  DrawStatusBox(items, 4);
}

}  // namespace corvane
