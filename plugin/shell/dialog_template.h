// The compact form in which every dialog of the plugin is written down, and its
// expansion into the host's dialog items.
#pragma once

#include <cstdint>

#include "api/plugin_api.h"

namespace corvane {

struct DialogTemplateItem {
  uint8_t Type;
  uint8_t X1, Y1, X2, Y2;
  uint8_t Focus;
  intptr_t Selected;  // check state, or a history name
  uint32_t Flags;
  uint8_t DefaultButton;
  intptr_t Data;  // a message number below 2000, or the address of a text
};

// A Data value that refers to a text rather than naming a message.
inline intptr_t TextRef(const char* text) { return reinterpret_cast<intptr_t>(text); }

void ExpandDialogTemplate(const DialogTemplateItem* templates, FarDialogItem* items, int count);

}  // namespace corvane
