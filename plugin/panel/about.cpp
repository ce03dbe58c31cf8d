/*
 * Shows the About box: the product text is copied into a local buffer and split at its "$" into
 * the product line and the authorship line, which the message box shows between blank lines.
 */
#include "plugin/panel/about.h"

#include <cstring>

#include "api/plugin_api.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

#ifndef CORVANE_VERSION
// A build that defines no version shows "v0".
#define CORVANE_VERSION "0"
#endif

namespace corvane {

namespace {

// The product line and the authorship line, divided at "$".
constexpr char kProductInformation[] =
    "Corvane v" CORVANE_VERSION "$Mail servers as folders of a file panel, by the Corvane developers";

}  // namespace

void ShowAbout() {
  char product[sizeof(kProductInformation)];
  CopyText(product, kProductInformation);
  char* authorship = std::strchr(product, '$');
  // Without a "$" the whole text is the product line and the authorship line is left empty.
  if (authorship != nullptr) *authorship++ = '\0';
  const char* items[] = {Msg(258), "", product, authorship != nullptr ? authorship : "", "", Msg(11)};
  // Six items; the final 1 makes the last one, Msg(11), the box's only button.
  Startup.Message(Startup.ModuleNumber, 0, nullptr, items, 6, 1);
}

}  // namespace corvane
