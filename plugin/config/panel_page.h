// Settings page of the disks-menu entry and the message list view.
#pragma once

namespace corvane {

void PanelPage(const char* item_text);

}  // namespace corvane
