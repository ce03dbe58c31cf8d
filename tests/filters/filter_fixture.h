// A headless host whose plugin panel shows message items with header texts, as the
// listing gives them, for the pattern filter tests.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/core/plugin_panel.h"
#include "plugin/filters/pattern_filter.h"
#include "tests/support/plugin_harness.h"

namespace corvane_test {

struct MessageItem {
  std::string name;
  std::string header;     // the raw header text; empty when it could not be read
  bool selected = false;
  bool imap = false;      // five columns, with the unique identifier in C3
  std::string uid = "1";  // C3 of an IMAP4 message
};

class FilterFixture {
 public:
  FilterFixture() { std::filesystem::create_directories(filters_folder()); }

  // Puts ".." and the messages into the panel, in this order.
  void Show(const std::vector<MessageItem>& messages) {
    std::vector<std::vector<std::string>> texts;
    for (const MessageItem& m : messages) {
      std::vector<std::string> columns{"sender", "date", "subject"};
      if (m.imap) columns.push_back(m.uid);
      columns.push_back(m.header);
      texts.push_back(columns);
    }
    std::vector<std::vector<char*>> pointers;
    std::vector<PluginPanelItem> items;
    PluginPanelItem dots{};
    dots.FindData.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    std::snprintf(dots.FindData.cFileName, sizeof(dots.FindData.cFileName), "..");
    items.push_back(dots);
    for (size_t i = 0; i < messages.size(); ++i) {
      std::vector<char*> column_pointers;
      for (std::string& text : texts[i]) column_pointers.push_back(text.data());
      pointers.push_back(std::move(column_pointers));
    }
    for (size_t i = 0; i < messages.size(); ++i) {
      PluginPanelItem item{};
      item.FindData.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
      std::snprintf(item.FindData.cFileName, sizeof(item.FindData.cFileName), "%s", messages[i].name.c_str());
      item.CustomColumnData = pointers[i].data();
      item.CustomColumnNumber = static_cast<int>(pointers[i].size());
      if (messages[i].selected) item.Flags |= PPIF_SELECTED;
      items.push_back(item);
    }
    harness.host.panel().SetItems(items);
  }

  std::vector<std::string> Selected() { return harness.host.panel().SelectedNames(); }

  // Answers the filter dialog with the typed pattern and OK.
  void AnswerPattern(const std::string& pattern, bool only_selected = false, bool invert = false,
                     bool match_case = false) {
    harness.ui.AnswerDialog([=](FarDialogItem* items, int) {
      host::SetItemText(items, 2, pattern);
      host::SetItemChecked(items, 4, only_selected);
      host::SetItemChecked(items, 5, invert);
      host::SetItemChecked(items, 6, match_case);
      return 8;
    });
  }

  // Answers the filter dialog with the filter-file button, and the menu with `file`.
  void AnswerFilterFile(int file, bool only_selected = false, bool invert = false, bool match_case = false) {
    harness.ui.AnswerDialog([=](FarDialogItem* items, int) {
      host::SetItemText(items, 2, "a typed pattern that is not used");
      host::SetItemChecked(items, 4, only_selected);
      host::SetItemChecked(items, 5, invert);
      host::SetItemChecked(items, 6, match_case);
      return 7;
    });
    harness.ui.AnswerMenu(file);
  }

  std::string filters_folder() const { return harness.module_folder() + "/FILTERS"; }
  void WriteFilter(const std::string& name, const std::string& content) {
    WriteFile(filters_folder() + "/" + name, content);
  }

  // The Control commands the plugin gave, in order.
  std::vector<int> Commands() {
    std::vector<int> commands;
    for (const host::ControlCall& call : harness.host.panel().control_log()) commands.push_back(call.command);
    return commands;
  }

  void Run() {
    harness.host.panel().ClearControlLog();
    corvane::ApplyPatternFilter(kPanel);
  }

  // The plugin panel's handle as the keys hand it over; the host keeps one panel.
  HANDLE const kPanel = reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x5a));
  PluginHarness harness;
};

}  // namespace corvane_test
