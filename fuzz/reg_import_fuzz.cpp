// `corvane reg import` reading a settings text as a user may have edited it. What it
// accepted is exported, imported into an empty registry and exported again: the two
// exports must be the same text, or an export/import round would change settings.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_host.h"
#include "fuzz/support/require.h"
#include "host/tui/reg_command.h"

using corvane_fuzz::Require;

namespace {

// Points the registry at a new empty database; the name alternates so that the
// registry notices the change and opens it.
void FreshRegistry() {
  static int turn = 0;
  turn = 1 - turn;
  const std::string path = corvane_fuzz::FuzzFolder() + "/import-" + std::to_string(turn) + ".db";
  ::unlink(path.c_str());
  setenv("CORVANE_REGISTRY", path.c_str(), 1);
}

int Run(const std::vector<std::string>& args, const std::string& input, std::string* output) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = host::RunRegCommand(args, in, out, err);
  *output = out.str();
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvane_fuzz::FuzzFolder();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string ignored;
  FreshRegistry();
  if (Run({"import", "-"}, text, &ignored) != 0) return 0;
  std::string first;
  Require(Run({"export"}, "", &first) == 0);
  FreshRegistry();
  Require(Run({"import", "-"}, first, &ignored) == 0);
  std::string second;
  Require(Run({"export"}, "", &second) == 0);
  // The first line names the database file, which differs.
  Require(first.substr(first.find('\n')) == second.substr(second.find('\n')));

  uint32_t type = 0;
  std::string value;
  host::ParseRegValue(text, &type, &value);
  return 0;
}
