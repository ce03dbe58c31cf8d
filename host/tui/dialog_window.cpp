/*
 * Turns a dialog request's item array into an interactive window. The constructor places and sizes
 * the dialog and builds one line editor, one parsed hot text and one x position per item, indexed
 * like the items. It then centres DIF_CENTERGROUP rows and picks the first focus. Handle routes
 * each key to focus moves, the focused edit field, check and radio toggles, hot keys or Close.
 * Close writes edit texts and focus flags back into the request's own item array, which items_
 * points to. Draw paints boxes before everything else and records where the terminal cursor goes,
 * which Cursor then reports.
 */
#include "host/tui/dialog_window.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "host/tui/display_width.h"
#include "host/tui/glyphs.h"
#include "host/tui/history.h"

namespace host {

namespace {

// Data may fill its whole array with no terminating zero; strnlen stops at the array's size, so
// the read stays inside the item.
std::string DataOf(const FarDialogItem& item) { return std::string(item.Data, strnlen(item.Data, sizeof item.Data)); }

// X2 is inclusive, so X1 = 5 and X2 = 14 give 10 cells; a reversed pair gives 1.
int EditWidth(const FarDialogItem& item) { return item.X2 >= item.X1 ? item.X2 - item.X1 + 1 : 1; }

}  // namespace

// "OK" becomes "{ OK }" on the default button and "[ OK ]" elsewhere; the two-character opening is
// what Draw skips when it shifts the hot index and the cursor.
std::string ButtonText(const FarDialogItem& item, const HotText& text) {
  if (item.Flags & DIF_NOBRACKETS) return text.text;
  return (item.DefaultButton ? "{ " : "[ ") + text.text + (item.DefaultButton ? " }" : " ]");
}

// A negative x1 or y1 means x2 and y2 are the width and height and the dialog is centred;
// otherwise they are inclusive corners relative to the screen.
DialogWindow::DialogWindow(const DialogRequest& request, int screen_width, int screen_height, History* history,
                           ListChooser chooser)
    : items_(request.items), count_(request.count), help_(request.help), history_(history), chooser_(std::move(chooser)) {
  if (request.x1 < 0 || request.y1 < 0) {
    width_ = std::max(request.x2, 1);
    height_ = std::max(request.y2, 1);
    centred_ = true;
    Relayout(screen_width, screen_height);
  } else {
    x_ = request.x1;
    y_ = request.y1;
    width_ = std::max(request.x2 - request.x1 + 1, 1);
    height_ = std::max(request.y2 - request.y1 + 1, 1);
  }
  // Every item gets an entry in edits_, texts_ and item_x_, with a blank editor for non-edit
  // items, so one index addresses all four arrays.
  for (int i = 0; i < count_; ++i) {
    const FarDialogItem& item = items_[i];
    LineEditor editor;
    if (IsEdit(i)) {
      // A fixed edit is limited to its field width and typed in overtype mode; other edits are
      // limited to Data's capacity minus the terminator, so WriteBack never has to cut.
      size_t limit = item.Type == DI_FIXEDIT ? static_cast<size_t>(EditWidth(item)) : sizeof(item.Data) - 1;
      editor = LineEditor(DataOf(item), limit);
      editor.set_overtype(item.Type == DI_FIXEDIT);
      editor.set_password(item.Type == DI_PSWEDIT);
    }
    edits_.push_back(std::move(editor));
    texts_.push_back(ParseHotText(DataOf(item), (item.Flags & DIF_SHOWAMPERSAND) != 0));
    item_x_.push_back(item.X1);
  }
  // Runs after texts_ is filled, because group widths come from the parsed texts.
  LayoutButtons();
  // The first item flagged Focus that can take focus wins, else the first focusable item; with
  // none, focus_ stays -1 and MoveFocus does nothing.
  for (int i = 0; i < count_ && focus_ < 0; ++i) {
    if (items_[i].Focus && Focusable(i)) focus_ = i;
  }
  for (int i = 0; i < count_ && focus_ < 0; ++i) {
    if (Focusable(i)) focus_ = i;
  }
}

void DialogWindow::LayoutButtons() {
  // Items with DIF_CENTERGROUP on one line are centred together, two cells apart.
  std::map<int, std::vector<int>> rows;
  for (int i = 0; i < count_; ++i) {
    if (items_[i].Flags & DIF_CENTERGROUP) rows[items_[i].Y1].push_back(i);
  }
  // Each member is as wide as its button text in bytes, or as its text plus 4 for the mark and
  // space, with 2 cells between members; e.g. in width 40, "[ OK ]" (6) and "[ Cancel ]" (10)
  // total 18, so they start at 11 and 19.
  for (auto& [row, members] : rows) {
    int total = 0;
    for (int i : members) {
      int w = items_[i].Type == DI_BUTTON ? static_cast<int>(ButtonText(items_[i], texts_[i]).size())
                                          : static_cast<int>(texts_[i].text.size()) + 4;
      total += w + 2;
    }
    total -= 2;
    int x = std::max(0, (width_ - total) / 2);
    for (int i : members) {
      item_x_[i] = x;
      int w = items_[i].Type == DI_BUTTON ? static_cast<int>(ButtonText(items_[i], texts_[i]).size())
                                          : static_cast<int>(texts_[i].text.size()) + 4;
      x += w + 2;
    }
  }
}

bool DialogWindow::IsEdit(int i) const {
  int type = items_[i].Type;
  return type == DI_EDIT || type == DI_PSWEDIT || type == DI_FIXEDIT;
}

bool DialogWindow::Focusable(int i) const {
  if (i < 0 || i >= count_) return false;
  int type = items_[i].Type;
  return IsEdit(i) || type == DI_BUTTON || type == DI_CHECKBOX || type == DI_RADIOBUTTON;
}

std::pair<int, int> DialogWindow::RadioGroup(int i) const {
  // An item with DIF_GROUP starts a group, so the walk back stops on it and the walk forward stops
  // before the next one, or at any item that is not a radio button.
  int first = i;
  while (first > 0 && !(items_[first].Flags & DIF_GROUP) && items_[first - 1].Type == DI_RADIOBUTTON) --first;
  int last = i;
  while (last + 1 < count_ && items_[last + 1].Type == DI_RADIOBUTTON && !(items_[last + 1].Flags & DIF_GROUP)) ++last;
  return {first, last};
}

void DialogWindow::SetFocus(int i) {
  if (Focusable(i)) focus_ = i;
}

void DialogWindow::MoveFocus(int step) {
  if (focus_ < 0) return;
  int i = focus_;
  for (int n = 0; n < count_; ++n) {
    // Adding count_ keeps the remainder non-negative for a step of -1; after count_ tries the
    // focus is back where it started.
    i = (i + step + count_) % count_;
    if (Focusable(i)) {
      focus_ = i;
      return;
    }
  }
}

void DialogWindow::Press(int i) {
  // Check boxes toggle; a radio button clears its whole group and then selects itself, so exactly
  // one in the group ends up set. Other types are left unchanged.
  FarDialogItem& item = items_[i];
  if (item.Type == DI_CHECKBOX) {
    item.Param.Selected = item.Param.Selected ? 0 : 1;
  } else if (item.Type == DI_RADIOBUTTON) {
    auto [first, last] = RadioGroup(i);
    for (int k = first; k <= last; ++k) items_[k].Param.Selected = 0;
    item.Param.Selected = 1;
  }
}

void DialogWindow::WriteBack() {
  for (int i = 0; i < count_; ++i) {
    if (!IsEdit(i)) continue;
    const std::string& text = edits_[i].text();
    // Texts longer than Data are cut to its size minus one, and the terminator is always written.
    size_t n = std::min(text.size(), sizeof(items_[i].Data) - 1);
    std::memcpy(items_[i].Data, text.data(), n);
    items_[i].Data[n] = '\0';
  }
}

// Returns true so Handle can pass the result straight on as "dialog closed". Histories are
// recorded only for a real choice, not for -1.
bool DialogWindow::Close(int result) {
  result_ = result;
  WriteBack();
  if (result >= 0 && history_ != nullptr) {
    for (int i = 0; i < count_; ++i) {
      if (IsEdit(i) && (items_[i].Flags & DIF_HISTORY) && items_[i].Param.History != nullptr) {
        history_->Add(items_[i].Param.History, edits_[i].text());
      }
    }
  }
  // The final focus goes back through the items' Focus flags, so the caller can see which item
  // held it.
  for (int i = 0; i < count_; ++i) items_[i].Focus = i == focus_ ? 1 : 0;
  return true;
}

void DialogWindow::OpenHistory() {
  if (focus_ < 0 || !IsEdit(focus_) || !(items_[focus_].Flags & DIF_HISTORY) || history_ == nullptr ||
      items_[focus_].Param.History == nullptr || !chooser_) {
    return;
  }
  std::vector<std::string> entries = history_->Entries(items_[focus_].Param.History);
  if (entries.empty()) return;
  // The drop-down opens one row below the field, at the item's own X1 rather than its laid-out
  // position; an index outside the list, such as -1, leaves the text as it was.
  int chosen = chooser_(entries, x_ + items_[focus_].X1, y_ + items_[focus_].Y1 + 1);
  if (chosen >= 0 && chosen < static_cast<int>(entries.size())) edits_[focus_].SetText(entries[chosen]);
}

bool DialogWindow::Handle(const Key& key) {
  // Handle returns true only through Close; every other path returns false to keep the dialog
  // open.
  if (key.Is(VK_ESCAPE) || key.Is(VK_F10)) return Close(-1);
  bool in_edit = focus_ >= 0 && IsEdit(focus_);
  if (key.Is(VK_RETURN)) {
    if (focus_ >= 0 && items_[focus_].Type == DI_BUTTON) return Close(focus_);
    for (int i = 0; i < count_; ++i) {
      if (items_[i].DefaultButton) return Close(i);
    }
    // With no focused button and no default button, the result is whatever holds the focus.
    return Close(focus_);
  }
  if (key.Is(VK_TAB) || key.Is(VK_DOWN)) {
    MoveFocus(1);
    return false;
  }
  if (key.Is(VK_TAB, PKF_SHIFT) || key.Is(VK_UP)) {
    MoveFocus(-1);
    return false;
  }
  if (in_edit && (key.Is(VK_DOWN, PKF_CONTROL) || key.Is(VK_DOWN, PKF_ALT))) {
    OpenHistory();
    return false;
  }
  // The focused edit sees keys before Left, Right and Space, so inside a field they move or type
  // rather than change focus.
  if (in_edit && edits_[focus_].Handle(key)) return false;
  if (!in_edit && (key.Is(VK_LEFT) || key.Is(VK_RIGHT))) {
    MoveFocus(key.Is(VK_LEFT) ? -1 : 1);
    return false;
  }
  if (!in_edit && focus_ >= 0 && (key.Is(VK_SPACE, 0) || (key.text == U' ' && key.mods == 0))) {
    if (items_[focus_].Type == DI_BUTTON) return Close(focus_);
    Press(focus_);
    return false;
  }
  // A hot key: Alt with the letter, or the letter alone outside edit fields.
  bool alt = key.kind == Key::kPress && (key.mods & PKF_ALT) && key.code > 0;
  // With Alt the key's text, or its code when there is no text, is the letter; without Alt only
  // keys outside edit fields count, so typed letters reach the field.
  char32_t letter = alt ? FoldGlyph(key.text ? key.text : static_cast<char32_t>(key.code)) : (in_edit ? 0 : FoldGlyph(key.text));
  if (letter != 0) {
    for (int i = 0; i < count_; ++i) {
      if (HotGlyph(texts_[i]) != letter) continue;
      // A plain text item's hot key acts as a label: focus moves to the first focusable item after
      // it.
      if (items_[i].Type == DI_TEXT) {
        for (int k = i + 1; k < count_; ++k) {
          if (Focusable(k)) {
            SetFocus(k);
            break;
          }
        }
        return false;
      }
      if (!Focusable(i)) continue;
      SetFocus(i);
      if (items_[i].Type == DI_BUTTON) return Close(i);
      if (!IsEdit(i)) Press(i);
      return false;
    }
  }
  return false;
}

void DialogWindow::Relayout(int screen_width, int screen_height) {
  if (!centred_) return;
  // Clamped at 0, so a dialog wider or taller than the screen starts at its left or top edge.
  x_ = std::max(0, (screen_width - width_) / 2);
  y_ = std::max(0, (screen_height - height_) / 2);
}

int DialogWindow::RightLimit(int i) const {
  // The innermost box around the item's line keeps its text inside the border; a
  // text that is longer is cut rather than drawn over the frame.
  const FarDialogItem& item = items_[i];
  // narrowest starts above any box width, so the first box around the item always sets the limit;
  // the limit is the frame's own column, and Draw passes the room before it as the text's maximum
  // width.
  int limit = x_ + width_, narrowest = width_ + 1;
  for (int b = 0; b < count_; ++b) {
    const FarDialogItem& box = items_[b];
    if (box.Type != DI_DOUBLEBOX && box.Type != DI_SINGLEBOX) continue;
    bool around = item.Y1 > box.Y1 && item.Y1 < box.Y2 && item_x_[i] > box.X1 && item_x_[i] < box.X2;
    if (around && box.X2 - box.X1 < narrowest) {
      narrowest = box.X2 - box.X1;
      limit = x_ + box.X2;
    }
  }
  return limit;
}

bool DialogWindow::Cursor(int* x, int* y) const {
  *x = cursor_x_;
  *y = cursor_y_;
  return cursor_shown_;
}

void DialogWindow::Draw(Canvas& canvas) {
  canvas.Fill(x_, y_, width_, height_, Color::kDialogText);
  canvas.Shadow(x_, y_, x_ + width_ - 1, y_ + height_ - 1);
  // Reset on each draw, so the cursor is shown only if a focused item below sets it again.
  cursor_shown_ = false;
  // Boxes first, so that every other item is drawn over them.
  for (int i = 0; i < count_; ++i) {
    const FarDialogItem& item = items_[i];
    if (item.Type != DI_DOUBLEBOX && item.Type != DI_SINGLEBOX) continue;
    Line line = item.Type == DI_DOUBLEBOX ? Line::kDouble : Line::kSingle;
    int x1 = x_ + item.X1, y1 = y_ + item.Y1, x2 = x_ + item.X2, y2 = y_ + item.Y2;
    canvas.Frame(x1, y1, x2, y2, line, Color::kDialogBox);
    if (!texts_[i].text.empty()) canvas.Title(x1, x2, y1, ConsoleGlyphs(" " + texts_[i].text + " "), Color::kDialogBox);
  }
  for (int i = 0; i < count_; ++i) {
    const FarDialogItem& item = items_[i];
    bool focused = i == focus_;
    int x = x_ + item_x_[i], y = y_ + item.Y1;
    const HotText& text = texts_[i];
    switch (item.Type) {
      case DI_TEXT: {
        Color color = (item.Flags & DIF_BOXCOLOR) ? Color::kDialogBox : Color::kDialogText;
        if (item.Flags & DIF_SEPARATOR) {
          // A line across the box around it, joined to its sides.
          int left = x_ + 3, right = x_ + width_ - 4;
          Line line = Line::kSingle;
          for (int b = 0; b < count_; ++b) {
            const FarDialogItem& box = items_[b];
            if ((box.Type == DI_DOUBLEBOX || box.Type == DI_SINGLEBOX) && item.Y1 > box.Y1 && item.Y1 < box.Y2) {
              left = x_ + box.X1;
              right = x_ + box.X2;
              line = box.Type == DI_DOUBLEBOX ? Line::kDouble : Line::kSingle;
            }
          }
          canvas.HorizontalLine(left + 1, right - 1, y, Line::kSingle, Color::kDialogBox);
          // The ends are junctions joined to the box's sides, drawn with the box's vertical style
          // while the line itself stays single.
          canvas.Set(left, y, line == Line::kDouble ? U'╟' : U'├', Color::kDialogBox);
          canvas.Set(right, y, line == Line::kDouble ? U'╢' : U'┤', Color::kDialogBox);
          if (!text.text.empty()) canvas.Title(left, right, y, ConsoleGlyphs(" " + text.text + " "), Color::kDialogBox);
          break;
        }
        // X1 < 0 centres the text: in width 40, a text of 10 cells starts at x_ + 15.
        if (item.X1 < 0) x = std::max(x_, x_ + (width_ - DisplayWidth(ConsoleGlyphs(text.text))) / 2);
        DrawHotText(canvas, x, y, text, color, Color::kDialogHighlight, std::max(0, RightLimit(i) - x));
        break;
      }
      case DI_VTEXT:
        {
          const std::u32string glyphs = ConsoleGlyphs(text.text);
          for (size_t k = 0; k < glyphs.size(); ++k) canvas.Set(x, y + static_cast<int>(k), glyphs[k], Color::kDialogText);
        }
        break;
      case DI_EDIT:
      case DI_PSWEDIT:
      case DI_FIXEDIT: {
        int cursor = 0;
        // The editor draws the field and reports the cursor's screen column through cursor.
        edits_[i].Draw(canvas, x, y, EditWidth(item), focused ? Color::kDialogEditSelected : Color::kDialogEdit,
                       &cursor);
        // The history arrow takes the cell just right of the field.
        if (item.Flags & DIF_HISTORY) canvas.Set(x + EditWidth(item), y, U'↓', Color::kDialogFocus);
        if (focused) {
          cursor_x_ = cursor;
          cursor_y_ = y;
          cursor_shown_ = true;
        }
        break;
      }
      case DI_BUTTON: {
        std::string shown = ButtonText(item, text);
        Color color = focused ? Color::kDialogFocus : Color::kDialogText;
        // The hot index moves past the two opening characters "[ " or "{ " unless brackets are
        // off.
        HotText hot{shown, text.hot < 0 ? -1 : text.hot + ((item.Flags & DIF_NOBRACKETS) ? 0 : 2)};
        DrawHotText(canvas, x, y, hot, color, focused ? Color::kDialogFocusHighlight : Color::kDialogHighlight);
        if (focused) {
          // The text cursor stays on the focused button too, so that a terminal
          // without colour still shows where the focus went.
          cursor_x_ = x + ((item.Flags & DIF_NOBRACKETS) ? 0 : 2);
          cursor_y_ = y;
          cursor_shown_ = true;
        }
        break;
      }
      case DI_CHECKBOX:
      case DI_RADIOBUTTON: {
        bool check = item.Type == DI_CHECKBOX;
        // The mark takes three cells, a space follows at x + 3 and the text starts at x + 4; the
        // cursor sits on the middle cell of the mark.
        std::u32string mark = check ? (item.Param.Selected ? U"[x]" : U"[ ]") : (item.Param.Selected ? U"(•)" : U"( )");
        Color color = focused ? Color::kDialogFocus : Color::kDialogText;
        canvas.Text(x, y, mark, Color::kDialogText);
        if (!text.text.empty()) {
          canvas.Set(x + 3, y, U' ', Color::kDialogText);
          DrawHotText(canvas, x + 4, y, text, color, focused ? Color::kDialogFocusHighlight : Color::kDialogHighlight,
                      std::max(0, RightLimit(i) - (x + 4)));
        } else if (focused) {
          canvas.Text(x, y, mark, Color::kDialogFocus);
        }
        if (focused) {
          cursor_x_ = x + 1;
          cursor_y_ = y;
          cursor_shown_ = true;
        }
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace host
