/*
 * Reads a help file line by line: each "@" line starts a topic named by the rest of the line, and
 * later lines join it. Lines before the first topic are dropped, CR endings are cut and trailing
 * blank lines of each topic are trimmed.
 */
#include "host/tui/help_file.h"

#include <fstream>

namespace host {

bool HelpFile::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened leaves the previous path and topics as they were.
  if (!in) return false;
  path_ = path;
  topics_.clear();
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '@') {
      topics_.push_back({line.substr(1), {}});
      continue;
    }
    if (topics_.empty()) continue;
    topics_.back().lines.push_back(line);
  }
  for (HelpTopic& topic : topics_) {
    while (!topic.lines.empty() && topic.lines.back().empty()) topic.lines.pop_back();
  }
  return true;
}

const HelpTopic* HelpFile::Find(const std::string& name) const {
  for (const HelpTopic& topic : topics_) {
    if (topic.name == name) return &topic;
  }
  return nullptr;
}

}  // namespace host
