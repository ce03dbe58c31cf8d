// Shows a topic of a help file in a framed window over the screen: arrows and pages
// scroll, F1 or Shift+F1 lists the file's topics, Esc closes.
#pragma once

#include <functional>

#include "host/tui/help_file.h"
#include "host/tui/window.h"

namespace host {

class HelpWindow : public Window {
 public:
  // Picks a topic from a list of names; -1 when none.
  using TopicChooser = std::function<int(const std::vector<std::string>& names)>;

  HelpWindow(const HelpFile& file, const HelpTopic& topic, int screen_width, int screen_height, TopicChooser chooser);
  void Draw(Canvas& canvas) override;
  bool Handle(const Key& key) override;
  const std::string& topic() const { return topic_->name; }

 private:
  const HelpFile& file_;
  const HelpTopic* topic_;
  TopicChooser chooser_;
  int top_ = 0;
  int width_, height_;
};

}  // namespace host
