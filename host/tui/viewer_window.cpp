/*
 * Shows one page of a file's bytes as lines of glyphs that scroll under a status row. The
 * constructor cuts the bytes into form-feed pages. ShowPage copies one page, guesses whether it is
 * UTF-8, resets the scroll and calls Split, which decodes the lines. Draw paints from the offsets
 * top_ and left_, and Handle moves them. rows_ is written by Draw, so the page-step keys use the
 * height of the last drawing.
 */
#include "host/tui/viewer_window.h"

#include <algorithm>

#include "host/tui/glyphs.h"
#include "host/tui/text_file.h"

namespace host {

// The column is the output length, so "ab\tc" puts 'c' at column 8; the do-while always writes one
// space, so a tab already at column 8 adds eight.
std::u32string ExpandTabs(std::u32string_view text) {
  std::u32string out;
  for (char32_t g : text) {
    if (g == U'\t') {
      do out.push_back(U' ');
      while (out.size() % 8 != 0);
    } else {
      out.push_back(g);
    }
  }
  return out;
}

std::vector<std::string> SplitPages(std::string bytes) {
  std::vector<std::string> pages;
  size_t start = 0;
  size_t at = 0;
  // Only lines ended by '\n' are checked, so a form feed on an unterminated last line stays inside
  // the last page.
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) break;
    std::string_view line(bytes.data() + at, end - at);
    // The separator line and its '\r' belong to neither page: "a\n\f\nb" gives "a\n" and "b".
    if (line == "\f" || line == "\f\r") {
      pages.push_back(bytes.substr(start, at - start));
      start = end + 1;
    }
    at = end + 1;
  }
  // Without a separator the whole buffer becomes the single page, so pages_ is never empty and
  // ShowPage(0) in the constructor is valid.
  if (pages.empty()) {
    pages.push_back(std::move(bytes));
  } else {
    pages.push_back(bytes.substr(start));
  }
  return pages;
}

ViewerWindow::ViewerWindow(std::string title, std::string bytes)
    : title_(std::move(title)), pages_(SplitPages(std::move(bytes))) {
  ShowPage(0);
}

void ViewerWindow::ShowPage(int page) {
  page_ = page;
  // Split keeps views into bytes_, so the page is copied here rather than viewed in pages_.
  bytes_ = pages_[static_cast<size_t>(page)];
  // Decided per page, so a readable first page and a raw second page can differ.
  utf8_ = LooksLikeUtf8(bytes_);
  top_ = left_ = 0;
  Split();
}

void ViewerWindow::Split() {
  lines_.clear();
  size_t start = 0;
  // Using <= gives even an empty page one line. The pop below drops the empty piece after a final
  // newline: "x\n" ends as the single line "x".
  while (start <= bytes_.size()) {
    size_t end = bytes_.find('\n', start);
    std::string_view line(bytes_.data() + start, (end == std::string::npos ? bytes_.size() : end) - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::u32string glyphs;
    if (utf8_) {
      glyphs = DecodeUtf8(line);
      for (char32_t& g : glyphs) {
        // Control characters other than tab become a visible dot; tabs are left for ExpandTabs.
        if (g < 0x20 && g != U'\t') g = U'·';
      }
    } else {
      for (char c : line) glyphs.push_back(c == '\t' ? U'\t' : ConsoleGlyph(static_cast<unsigned char>(c)));
    }
    lines_.push_back(ExpandTabs(glyphs));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (!lines_.empty() && lines_.back().empty() && !bytes_.empty()) lines_.pop_back();
}

void ViewerWindow::Draw(Canvas& canvas) {
  int w = canvas.width(), h = canvas.height();
  rows_ = std::max(1, h - 1);
  int count = static_cast<int>(lines_.size());
  // The top is limited so that the last screen is full: with 100 lines and 24 rows, top_ is at
  // most 76.
  top_ = std::clamp(top_, 0, std::max(0, count - rows_));
  canvas.Fill(0, 0, w, h, Color::kViewerText);
  canvas.Fill(0, 0, w, 1, Color::kViewerStatus);
  // This is the share of lines down to the bottom of the screen. With 250 lines, 24 rows and top_
  // 100, it is 124*100/250 = 49.
  int percent = count <= rows_ ? 100 : static_cast<int>(100LL * std::min(top_ + rows_, count) / count);
  std::string right = std::string(utf8_ ? "UTF-8" : "CP866") + "  Col " + std::to_string(left_) + "  " +
                      std::to_string(percent) + "%";
  if (pages_.size() > 1) {
    right = "Page " + std::to_string(page_ + 1) + "/" + std::to_string(pages_.size()) + " (Tab)  " + right;
  }
  int right_width = static_cast<int>(right.size());
  canvas.Text(0, 0, FitLeft(DecodeUtf8(title_), std::max(1, w - right_width - 2)), Color::kViewerStatus);
  // The right text is all ASCII, so its byte count is its width; it ends one column before the
  // edge, and the title gets what is left less two columns.
  canvas.Utf8Text(std::max(0, w - right_width - 1), 0, right, Color::kViewerStatus);
  for (int row = 0; row < rows_ && top_ + row < count; ++row) {
    const std::u32string& line = lines_[top_ + row];
    // A line no longer than left_ stays blank.
    if (left_ < static_cast<int>(line.size())) canvas.Text(0, 1 + row, std::u32string_view(line).substr(left_), Color::kViewerText, w);
  }
}

bool ViewerWindow::Handle(const Key& key) {
  // Returning true tells the modal loop the viewer is done.
  if (key.Is(VK_ESCAPE) || key.Is(VK_F10) || key.Is(VK_F3)) return true;
  int count = static_cast<int>(lines_.size());
  // These steps may overshoot. The clamp at the end keeps top_ within the lines, and Draw then
  // pulls it back so the screen is full; left_ has no upper limit.
  if (key.Is(VK_UP)) --top_;
  else if (key.Is(VK_DOWN)) ++top_;
  else if (key.Is(VK_PRIOR)) top_ -= rows_;
  else if (key.Is(VK_NEXT) || key.Is(VK_SPACE)) top_ += rows_;
  else if (key.Is(VK_HOME) || key.Is(VK_HOME, PKF_CONTROL)) top_ = left_ = 0;
  else if (key.Is(VK_END) || key.Is(VK_END, PKF_CONTROL)) top_ = count;
  else if (key.Is(VK_LEFT)) left_ = std::max(0, left_ - 1);
  else if (key.Is(VK_RIGHT)) ++left_;
  else if (key.Is(VK_TAB) && pages_.size() > 1) {
    // Tab wraps past the last page to the first. ShowPage has already reset top_ to 0, so the
    // return skips the clamp, which uses the old page's line count.
    ShowPage((page_ + 1) % static_cast<int>(pages_.size()));
    return false;
  } else if (key.Is(VK_F8)) {
    // The same bytes are decoded the other way, and top_ and left_ are kept.
    utf8_ = !utf8_;
    Split();
  }
  top_ = std::max(0, std::min(top_, count - 1));
  return false;
}

}  // namespace host
