// corvane: the two-panel console file manager that runs the Corvane mail plugin, and
// `corvane reg`, the command-line editor of its settings registry.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "host/core/host.h"
#include "host/core/language.h"
#include "host/tui/app.h"
#include "host/tui/plugin_folder.h"
#include "host/tui/reg_command.h"
#include "host/tui/screen.h"
#include "host/tui/terminal.h"
#include "host/tui/terminal_input.h"
#include "host/tui/tui_front_end.h"
#include "platform/code_page.h"
#include "platform/registry.h"

namespace {

// The usage text, printed for --help and after argument errors.
const char* kUsage =
    "usage: corvane [--codepage 866|utf-8] [--plugin LIBRARY] [--plugin-dir FOLDER] [--no-panel]\n"
    "               [LEFT [RIGHT]]\n"
    "       corvane [--codepage 866|utf-8] reg COMMAND ...   (corvane reg --help)\n"
    "\n"
    "Starts the two-panel file manager with the Corvane plugin: local files on the left,\n"
    "the plugin's panel on the right. LEFT and RIGHT are the folders the panels show.\n"
    "  --codepage PAGE     the console code page texts are written in: utf-8 (default)\n"
    "                      or 866, the 8-bit CP866\n"
    "  --plugin LIBRARY    the plugin library (default: corvane.so beside this program)\n"
    "  --plugin-dir FOLDER where the plugin is linked and keeps its files\n"
    "                      (default: $XDG_DATA_HOME/corvane/plugins)\n"
    "  --no-panel          do not open the plugin's panel at start\n"
    "Settings live in $CORVANE_REGISTRY, else $XDG_CONFIG_HOME/corvane/registry.db.\n";

// Reads the running program's path from /proc/self/exe and returns its folder. It gives "." when
// the link cannot be read or holds no '/'. readlink adds no terminator, hence the byte kept free
// and the explicit '\0'.
std::string ProgramFolder() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = '\0';
  std::string full(path);
  size_t slash = full.rfind('/');
  return slash == std::string::npos ? "." : full.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The code page is chosen first: the registry command reads and writes texts in it too.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--codepage") continue;
    const std::string page = i + 1 < args.size() ? args[i + 1] : "";
    if (page == "866" || page == "cp866" || page == "CP866") {
      platform::SetConsoleCodePage(platform::kCp866CodePage);
    } else if (page == "utf-8" || page == "UTF-8" || page == "utf8" || page == "65001") {
      platform::SetConsoleCodePage(platform::kUtf8CodePage);
    } else {
      std::cerr << "corvane: unknown code page \"" << page << "\"\n" << kUsage;
      return 2;
    }
    // Removes the option and its value, then steps i back so that the element now at i is checked.
    // A later --codepage overrides an earlier one. A --codepage with no value reads as "" and
    // fails as unknown, so the erase never runs past the end.
    args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    --i;
  }
  // "reg" counts only as the first argument left after --codepage is removed, and everything after
  // it is passed on unparsed.
  if (!args.empty() && args[0] == "reg") {
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (!rest.empty() && (rest[0] == "--help" || rest[0] == "-h")) {
      std::cout << "corvane reg: edits the settings registry (" << platform::RegistryFile() << ")\n"
                << "  list [KEY] | get KEY NAME | set KEY NAME TEXT | setnum KEY NAME NUMBER |\n"
                << "  delete KEY [NAME] | delete -r KEY | export [KEY] | import [FILE|-]\n"
                << "Keys are paths like Software\\Corvane\\Plugins\\Corvane\\Common (or with /).\n";
      return 0;
    }
    return host::RunRegCommand(rest, std::cin, std::cout, std::cerr);
  }

  std::string library = ProgramFolder() + "/corvane.so";
  std::string plugin_folder = host::DefaultPluginFolder();
  host::AppOptions app_options;
  std::vector<std::string> folders;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // These options take the next argument. When it is missing, the option falls through to the
    // unknown-option error.
    if ((a == "--plugin" || a == "--plugin-dir") && i + 1 < args.size()) {
      (a == "--plugin" ? library : plugin_folder) = args[++i];
    } else if (a == "--no-panel") {
      app_options.open_plugin = false;
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      std::cerr << "corvane: unknown option " << a << "\n" << kUsage;
      return 2;
    } else {
      folders.push_back(a);
    }
  }
  // At most two folders are accepted: the first is the left panel, the second the right.
  if (folders.size() > 2) {
    std::cerr << kUsage;
    return 2;
  }
  if (!folders.empty()) app_options.left_folder = folders[0];
  if (folders.size() > 1) app_options.right_folder = folders[1];

  std::string error;
  std::string module_name = host::LinkPluginInto(plugin_folder, library, &error);
  // An empty module name means linking failed, and the reason is in error.
  if (module_name.empty()) {
    std::cerr << "corvane: " << error << "\n";
    return 1;
  }
  // The plugin and its language file are loaded before the screen changes, so that a
  // failure reads plainly on the terminal.
  host::Terminal terminal;
  host::TerminalInput input(STDIN_FILENO);
  host::Screen screen(&terminal, &input);
  host::TuiFrontEnd ui(screen);
  host::HostOptions host_options;
  host_options.module_name = module_name;
  host::Host host(ui, host_options);
  if (!host.LoadPlugin(library, &error)) {
    std::cerr << "corvane: " << error << "\n";
    return 1;
  }
  ui.SetHost(&host);
  ui.SetHelpFiles(host::HelpFileFor(library), ProgramFolder() + "/host_en.hlp");
  // A failed start returns 1 without a message of its own.
  if (!terminal.Start()) return 1;
  input.WatchResize();
  // The screen is sized from the terminal only after the terminal has started and resize watching
  // is on.
  screen.Resize(terminal.width(), terminal.height());
  host.Start();
  {
    host::App app(host, ui, app_options);
    app.Run();
  }
  host.panel().Close();
  return 0;
}
