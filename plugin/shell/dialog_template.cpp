#include "plugin/shell/dialog_template.h"

#include <cstring>

#include "plugin/shell/host_ui.h"
#include "plugin/shell/text.h"

namespace corvane {

// Each template item is copied into a zeroed host item, so every field it does not set is 0.
void ExpandDialogTemplate(const DialogTemplateItem* templates, FarDialogItem* items, int count) {
  for (int i = 0; i < count; ++i) {
    const DialogTemplateItem& t = templates[i];
    FarDialogItem& item = items[i];
    std::memset(&item, 0, sizeof(item));
    item.Type = t.Type;
    item.X1 = t.X1;
    item.Y1 = t.Y1;
    item.X2 = t.X2;
    item.Y2 = t.Y2;
    item.Focus = t.Focus;
    item.Param.Reserved = t.Selected;
    item.Flags = t.Flags;
    item.DefaultButton = t.DefaultButton;
    // Message numbers are small; any larger value is the address of a text.
    if (t.Data >= 0 && t.Data < 2000) {
      CopyText(item.Data, Msg(static_cast<int>(t.Data)));
    } else {
      CopyText(item.Data, reinterpret_cast<const char*>(t.Data));
    }
  }
}

}  // namespace corvane
