#include "host/tui/terminal.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

#include "host/tui/palette.h"

namespace host {

namespace {

attr_t CursesAttributes(unsigned attributes) {
  attr_t result = A_NORMAL;
  if (attributes & kBold) result |= A_BOLD;
  if (attributes & kReverse) result |= A_REVERSE;
  if (attributes & kUnderline) result |= A_UNDERLINE;
  if (attributes & kDim) result |= A_DIM;
  return result;
}

// A UTF-8 locale, so that ncursesw writes UTF-8; C.UTF-8 when the environment has none.
void ChooseLocale() {
  setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) setlocale(LC_ALL, "C.UTF-8");
}

}  // namespace

bool Terminal::Start() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "corvane: the file manager needs a terminal on standard input and output\n");
    return false;
  }
  ChooseLocale();
  if (initscr() == nullptr) return false;
  Setup();
  return true;
}

bool Terminal::StartOn(const char* type, FILE* out, FILE* in) {
  ChooseLocale();
  SCREEN* screen = newterm(type, out, in);
  if (screen == nullptr) return false;
  set_term(screen);
  screen_ = screen;
  Setup();
  return true;
}

void Terminal::Setup() {
  started_ = true;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  // Without colour the terminal keeps its own foreground and background: curses
  // starts colour only when it is used.
  const char* no_color = std::getenv("NO_COLOR");
  ColorDepth depth = DepthOf(has_colors(), has_colors() ? tigetnum("colors") : 0, no_color);
  if (depth != ColorDepth::kMonochrome) start_color();
  // One colour pair per role, numbered from 1 (pair 0 is the terminal's own).
  for (int i = 0; i < static_cast<int>(Color::kCount); ++i) {
    Style style = StyleOf(static_cast<Color>(i), depth);
    Look& look = looks_[i];
    look.attributes = CursesAttributes(style.attributes);
    look.pair = 0;
    if (depth != ColorDepth::kMonochrome && i + 1 < COLOR_PAIRS) {
      init_pair(static_cast<short>(i + 1), style.foreground, style.background);
      look.pair = static_cast<short>(i + 1);
    }
  }
  curs_set(0);
  shown_ = Canvas();
  full_ = true;
}

Terminal::~Terminal() {
  if (!started_) return;
  curs_set(1);
  endwin();
  if (screen_ != nullptr) delscreen(static_cast<SCREEN*>(screen_));
}

int Terminal::width() const { return started_ ? COLS : 80; }
int Terminal::height() const { return started_ ? LINES : 25; }

void Terminal::UpdateSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  full_ = true;
}

void Terminal::Invalidate() { full_ = true; }

void Terminal::Paint(const Canvas& canvas) {
  if (!started_) return;
  ++paints_;
  bool full = full_ || shown_.width() != canvas.width() || shown_.height() != canvas.height();
  if (full) clearok(curscr, TRUE);
  int rows = std::min(canvas.height(), LINES), columns = std::min(canvas.width(), COLS);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      const Cell& cell = canvas.at(x, y);
      if (!full && cell == shown_.at(x, y)) continue;
      if (cell.glyph == kWideTail) continue;  // drawn with the wide character before it
      wchar_t text[3] = {static_cast<wchar_t>(cell.glyph), static_cast<wchar_t>(cell.mark), L'\0'};
      cchar_t cc;
      // The pair goes in its own argument: setcchar takes the colour from there, not
      // from the attributes.
      const Look& look = looks_[static_cast<int>(cell.color)];
      setcchar(&cc, text, static_cast<attr_t>(look.attributes), look.pair, nullptr);
      // The bottom-right cell scrolls some terminals; ncurses handles it with insert.
      mvadd_wch(y, x, &cc);
    }
  }
  shown_ = canvas;
  full_ = false;
  if (cursor_visible_) {
    move(cursor_y_, cursor_x_);
    curs_set(1);
  } else {
    curs_set(0);
  }
  refresh();
}

void Terminal::SetCursor(int x, int y, bool visible) {
  cursor_x_ = x;
  cursor_y_ = y;
  cursor_visible_ = visible;
}

}  // namespace host
