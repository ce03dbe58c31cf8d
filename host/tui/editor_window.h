// The built-in editor: the text of the host's editor buffer shown full screen and
// edited in place, so that the plugin's EditorControl requests see what the user
// sees. F2 saves, Esc or F10 closes (asking to save changes), F11 offers the
// plugin's editor menu.
#pragma once

#include <functional>
#include <string>

#include "host/core/editor_buffer.h"
#include "host/tui/text_file.h"
#include "host/tui/window.h"

namespace host {

struct EditorHooks {
  // The question of a box; the index of the button chosen, -1 for Esc.
  std::function<int(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                    bool warning)>
      ask;
  // F11: runs the plugin's editor menu on the buffer.
  std::function<void()> plugin_menu;
};

class EditorWindow : public Window {
 public:
  // The buffer must already hold the text; path is where F2 writes it.
  EditorWindow(EditorBuffer& buffer, std::string path, TextCoding coding, EditorHooks hooks);
  void Draw(Canvas& canvas) override;
  bool Handle(const Key& key) override;
  std::string help() const override { return "Editor"; }
  bool Cursor(int* x, int* y) const override;

  bool modified() const { return modified_; }
  bool saved() const { return saved_; }
  // Writes the buffer to the file; false after telling the user why.
  bool Save();

 private:
  std::vector<EditorBuffer::Line>& lines() { return buffer_.mutable_lines(); }
  void Clamp();
  void EnsureLine();
  void Insert(std::string_view character);
  void Split();
  void JoinWithNext(int line);
  int VisualColumn(int line, int pos) const;
  int PositionOf(int line, int visual) const;
  std::string DefaultEol() const;

  EditorBuffer& buffer_;
  std::string path_;
  TextCoding coding_;
  EditorHooks hooks_;
  int line_ = 0, pos_ = 0, top_ = 0, left_ = 0, rows_ = 1, columns_ = 80;
  int want_visual_ = -1;  // column kept while moving up and down
  bool modified_ = false, saved_ = false;
  int cursor_x_ = 0, cursor_y_ = 0;
};

}  // namespace host
