#include "plugin/filters/pattern_filter.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "plugin/filters/filter_chooser.h"
#include "plugin/filters/filter_file.h"
#include "plugin/filters/header_lines.h"
#include "plugin/filters/pattern_match.h"
#include "plugin/shell/dialog_template.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

enum FilterDialogItem {
  kPatternItem = 2,
  kOnlySelectedItem = 4,
  kInvertItem = 5,
  kMatchCaseItem = 6,
  kFilterFileButton = 7,
  kPatternButton = 8,
  kFilterDialogItems = 10
};

enum Decision { kLeave, kSelect, kUnselect };

// What the user asked for: one typed pattern, or the rules of a filter file.
struct FilterChoice {
  char Pattern[kFilterPatternSize] = {};
  std::vector<FilterRule> Rules;
  bool UseRules = false;
  bool OnlySelected = false;
  bool Invert = false;
  bool MatchCase = false;
};

// Shows the dialog; false when the command ends here without any change.
bool AskFilter(FilterChoice* choice) {
  const DialogTemplateItem templates[kFilterDialogItems] = {
      {DI_DOUBLEBOX, 3, 1, 66, 12, 0, 0, 0, 0, 213},
      {DI_TEXT, 5, 3, 0, 0, 0, 0, 0, 0, 214},
      {DI_EDIT, 5, 4, 64, 0, 1, TextRef("CorvaneFltHist"), DIF_HISTORY, 0, TextRef("")},
      {DI_TEXT, 3, 6, 0, 0, 0, 0, DIF_SEPARATOR, 0, TextRef("")},
      {DI_CHECKBOX, 5, 8, 0, 0, 0, 0, 0, 0, 216},
      {DI_CHECKBOX, 5, 9, 0, 0, 0, 0, 0, 0, 215},
      {DI_CHECKBOX, 5, 10, 0, 0, 0, 0, 0, 0, 217},
      {DI_BUTTON, 50, 10, 0, 0, 0, 0, 0, 0, 232},
      {DI_BUTTON, 3, 13, 0, 0, 0, 0, 0, 1, 11},
      {DI_BUTTON, 11, 13, 0, 0, 0, 0, 0, 0, 12},
  };
  FarDialogItem items[kFilterDialogItems];
  ExpandDialogTemplate(templates, items, kFilterDialogItems);
  int exit = Startup.Dialog(Startup.ModuleNumber, -1, -1, 70, 15, "PatternFilter", items, kFilterDialogItems);
  if (exit != kPatternButton && exit != kFilterFileButton) return false;
  choice->OnlySelected = items[kOnlySelectedItem].Param.Selected != 0;
  choice->Invert = items[kInvertItem].Param.Selected != 0;
  choice->MatchCase = items[kMatchCaseItem].Param.Selected != 0;
  if (exit == kPatternButton) {
    CopyText(choice->Pattern, items[kPatternItem].Data);
    if (!choice->MatchCase) LowerAscii(choice->Pattern);
    return true;
  }
  char path[kFilterPathSize];
  if (!ChooseFilterFile(Startup.ModuleName, path)) return false;
  choice->UseRules = true;
  return LoadFilterRules(path, choice->MatchCase, &choice->Rules) > 0;
}

// The raw header text of a message item, or null. The listing gives a POP3 message
// four columns with the header in C3, and an IMAP4 message five with the unique
// identifier in C3 and the header in C4. An empty text is a header that could not be
// read, which tells nothing about the message.
const char* HeaderTextOf(const PluginPanelItem& item) {
  int column = item.CustomColumnNumber == 4 ? 3 : item.CustomColumnNumber == 5 ? 4 : -1;
  if (column < 0) return nullptr;
  const char* text = item.CustomColumnData[column];
  return (text != nullptr && text[0] != '\0') ? text : nullptr;
}

Decision Decide(const FilterChoice& choice, const char* header) {
  const std::vector<std::string> lines = HeaderLinesOf(header, !choice.MatchCase);
  if (!choice.UseRules) {
    for (const std::string& line : lines) {
      if (MatchPattern(line.c_str(), choice.Pattern)) return kSelect;
    }
    return kUnselect;
  }
  // The last rule of the file that matches any line decides.
  const int rule_count = static_cast<int>(choice.Rules.size());
  int deciding = -1;
  for (const std::string& line : lines) {
    if (deciding == rule_count - 1) break;
    for (int r = rule_count - 1; r > deciding; --r) {
      if (MatchPattern(line.c_str(), choice.Rules[r].Pattern)) {
        deciding = r;
        break;
      }
    }
  }
  if (deciding < 0) return kUnselect;
  return choice.Rules[deciding].Action == kFilterSelect ? kSelect : kUnselect;
}

void FilterPanel(HANDLE panel, const FilterChoice& choice) {
  PanelInfo info;
  std::memset(&info, 0, sizeof(info));
  if (!Startup.Control(panel, FCTL_GETPANELINFO, &info)) return;
  if (info.PanelItems == nullptr && info.ItemsNumber > 0) return;
  for (int i = 0; i < info.ItemsNumber; ++i) {
    PluginPanelItem& item = info.PanelItems[i];
    // Messages are files; ".." and any folder are never touched.
    if (std::strcmp(item.FindData.cFileName, "..") == 0) continue;
    if (item.FindData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (choice.OnlySelected && !(item.Flags & PPIF_SELECTED)) continue;
    if (item.CustomColumnData == nullptr) continue;
    const char* header = HeaderTextOf(item);
    Decision decision = header != nullptr ? Decide(choice, header) : kLeave;
    if (decision == kSelect) item.Flags |= PPIF_SELECTED;
    if (decision == kUnselect) item.Flags &= ~PPIF_SELECTED;
    if (choice.Invert) item.Flags ^= PPIF_SELECTED;
  }
  Startup.Control(panel, FCTL_SETSELECTION, &info);
  Startup.Control(panel, FCTL_REDRAWPANEL, nullptr);
}

}  // namespace

void ApplyPatternFilter(HANDLE panel) {
  if (panel == nullptr || panel == INVALID_HANDLE_VALUE) return;
  try {
    FilterChoice choice;
    if (!AskFilter(&choice)) return;
    FilterPanel(panel, choice);
  } catch (const std::bad_alloc&) {
    ShowError(Msg(16));
  }
}

}  // namespace corvane
