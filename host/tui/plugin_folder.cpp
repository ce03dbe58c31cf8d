/*
 * Finds a folder the user can write for the plugin and puts a symbolic link to the built library
 * into it. DefaultPluginFolder picks the folder from the environment or the password database, and
 * LinkPluginInto creates the folder and the link, returning the link's path or leaving the reason
 * in the error text.
 */
#include "host/tui/plugin_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace host {

namespace fs = std::filesystem;

std::string DefaultPluginFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // Only an absolute XDG_DATA_HOME is used; a relative or empty one falls through to the home
  // folder.
  if (data != nullptr && data[0] == '/') return std::string(data) + "/corvane/plugins";
  const char* home = std::getenv("HOME");
  std::string base = home != nullptr && home[0] != '\0' ? home : "";
  if (base.empty()) {
    // When HOME is unset or empty, the password entry of the real user gives the home folder.
    if (passwd* entry = getpwuid(getuid())) base = entry->pw_dir;
  }
  return base + "/.local/share/corvane/plugins";
}

std::string LinkPluginInto(const std::string& folder, const std::string& library, std::string* error) {
  std::error_code ec;
  fs::path target = fs::absolute(library, ec);
  if (ec || !fs::exists(target, ec)) {
    *error = "The plugin library " + library + " does not exist.";
    return "";
  }
  fs::create_directories(folder, ec);
  if (ec) {
    *error = "Cannot create the plugin folder " + folder + ": " + ec.message();
    return "";
  }
  fs::path link = fs::path(folder) / target.filename();
  fs::file_status status = fs::symlink_status(link, ec);
  // A link that already points at the absolute library path is kept; one pointing elsewhere is
  // removed first, because create_symlink fails when the name exists.
  if (fs::is_symlink(status)) {
    fs::path points_to = fs::read_symlink(link, ec);
    if (!ec && points_to == target) return link.string();
    fs::remove(link, ec);
    if (ec) {
      *error = "Cannot replace the link " + link.string() + ": " + ec.message();
      return "";
    }
  } else if (fs::exists(status)) {
    // Someone put a library there by hand: use the folder as it is.
    return link.string();
  }
  fs::create_symlink(target, link, ec);
  if (ec) {
    *error = "Cannot link the plugin into " + folder + ": " + ec.message();
    return "";
  }
  return link.string();
}

}  // namespace host
