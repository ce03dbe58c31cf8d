// A help file: UTF-8 text cut into topics, each starting with a line "@Name".
#pragma once

#include <string>
#include <vector>

namespace host {

struct HelpTopic {
  std::string name;
  std::vector<std::string> lines;  // UTF-8
};

class HelpFile {
 public:
  bool Load(const std::string& path);
  // The topic, nullptr when the file does not have it.
  const HelpTopic* Find(const std::string& name) const;
  const std::vector<HelpTopic>& topics() const { return topics_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<HelpTopic> topics_;
};

}  // namespace host
