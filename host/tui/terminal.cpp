#include "host/tui/terminal.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <langinfo.h>

namespace host {

namespace {

struct Style {
  short foreground, background;
  attr_t attributes;
};

// FAR-like colours: blue panels, grey dialogs, red warnings, cyan menus.
Style StyleOf(Color color) {
  switch (color) {
    case Color::kDefault: return {COLOR_WHITE, COLOR_BLACK, A_NORMAL};
    case Color::kPanelText: return {COLOR_CYAN, COLOR_BLUE, A_BOLD};
    case Color::kPanelFrame: return {COLOR_CYAN, COLOR_BLUE, A_BOLD};
    case Color::kPanelFolder: return {COLOR_WHITE, COLOR_BLUE, A_BOLD};
    case Color::kPanelSelected: return {COLOR_YELLOW, COLOR_BLUE, A_BOLD};
    case Color::kPanelCursor: return {COLOR_BLACK, COLOR_CYAN, A_NORMAL};
    case Color::kPanelSelectedCursor: return {COLOR_YELLOW, COLOR_CYAN, A_BOLD};
    case Color::kPanelColumnTitle: return {COLOR_YELLOW, COLOR_BLUE, A_BOLD};
    case Color::kPanelTitle: return {COLOR_CYAN, COLOR_BLUE, A_BOLD};
    case Color::kPanelActiveTitle: return {COLOR_BLACK, COLOR_CYAN, A_NORMAL};
    case Color::kKeyNumber: return {COLOR_WHITE, COLOR_BLACK, A_NORMAL};
    case Color::kKeyLabel: return {COLOR_BLACK, COLOR_CYAN, A_NORMAL};
    case Color::kDialogText: return {COLOR_BLACK, COLOR_WHITE, A_NORMAL};
    case Color::kDialogBox: return {COLOR_BLACK, COLOR_WHITE, A_NORMAL};
    case Color::kDialogHighlight: return {COLOR_YELLOW, COLOR_WHITE, A_BOLD};
    case Color::kDialogEdit: return {COLOR_BLACK, COLOR_CYAN, A_NORMAL};
    case Color::kDialogEditSelected: return {COLOR_WHITE, COLOR_BLACK, A_BOLD};
    case Color::kDialogFocus: return {COLOR_BLACK, COLOR_CYAN, A_NORMAL};
    case Color::kDialogDisabled: return {COLOR_BLACK, COLOR_WHITE, A_DIM};
    case Color::kWarningText: return {COLOR_WHITE, COLOR_RED, A_BOLD};
    case Color::kWarningBox: return {COLOR_WHITE, COLOR_RED, A_BOLD};
    case Color::kWarningFocus: return {COLOR_BLACK, COLOR_WHITE, A_NORMAL};
    case Color::kMenuText: return {COLOR_WHITE, COLOR_CYAN, A_BOLD};
    case Color::kMenuBox: return {COLOR_WHITE, COLOR_CYAN, A_BOLD};
    case Color::kMenuHighlight: return {COLOR_YELLOW, COLOR_CYAN, A_BOLD};
    case Color::kMenuCursor: return {COLOR_WHITE, COLOR_BLACK, A_BOLD};
    case Color::kMenuCursorHighlight: return {COLOR_YELLOW, COLOR_BLACK, A_BOLD};
    case Color::kViewerText: return {COLOR_CYAN, COLOR_BLUE, A_BOLD};
    case Color::kViewerStatus: return {COLOR_BLACK, COLOR_CYAN, A_NORMAL};
    case Color::kHelpText: return {COLOR_BLACK, COLOR_CYAN, A_NORMAL};
    case Color::kHelpTitle: return {COLOR_WHITE, COLOR_CYAN, A_BOLD};
    case Color::kHelpBox: return {COLOR_BLACK, COLOR_CYAN, A_NORMAL};
    case Color::kCount: break;
  }
  return {COLOR_WHITE, COLOR_BLACK, A_NORMAL};
}

attr_t AttributesOf(Color color) {
  static attr_t table[static_cast<int>(Color::kCount)];
  static bool built = false;
  if (!built) {
    for (int i = 0; i < static_cast<int>(Color::kCount); ++i) {
      Style style = StyleOf(static_cast<Color>(i));
      if (has_colors()) {
        init_pair(static_cast<short>(i + 1), style.foreground, style.background);
        table[i] = COLOR_PAIR(i + 1) | style.attributes;
      } else {
        bool inverse = style.background == COLOR_CYAN || style.background == COLOR_WHITE;
        table[i] = inverse ? A_REVERSE : A_NORMAL;
      }
    }
    built = true;
  }
  return table[static_cast<int>(color)];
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
  if (has_colors()) {
    start_color();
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
      wchar_t text[2] = {static_cast<wchar_t>(cell.glyph), L'\0'};
      cchar_t cc;
      setcchar(&cc, text, AttributesOf(cell.color), 0, nullptr);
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
