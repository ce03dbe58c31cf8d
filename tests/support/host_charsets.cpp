#include "tests/support/host_charsets.h"

#include "tests/support/plugin_harness.h"

namespace corvane_test {

std::unique_ptr<corvane::CharsetTable> HostCharsets() {
  // The table keeps copies of the maps, so the host may go once it is built.
  PluginHarness harness;
  return corvane::LoadPanelCharsets();
}

}  // namespace corvane_test
