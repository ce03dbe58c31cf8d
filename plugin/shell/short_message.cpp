/*
 * screen_ is built before the body runs, so the screen is saved before the untitled box is drawn.
 */
#include "plugin/shell/short_message.h"

#include "plugin/shell/host_ui.h"

namespace corvane {

ShortMessage::ShortMessage(int message_number) {
  const char* items[] = {"", Msg(message_number)};
  DrawStatusBox(items, 2);
}

}  // namespace corvane
