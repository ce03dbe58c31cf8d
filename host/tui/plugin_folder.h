// The folder the plugin lives in as far as it knows: the built library is linked into
// a folder the user can write ($XDG_DATA_HOME/corvane/plugins by default), because the
// plugin keeps its logs, address book and filters beside itself.
#pragma once

#include <string>

namespace host {

// $XDG_DATA_HOME/corvane/plugins, else ~/.local/share/corvane/plugins.
std::string DefaultPluginFolder();

// Creates the folder and makes folder/<library's name> a symbolic link to the library,
// replacing a link that points elsewhere. A regular file of that name is left alone.
// Gives the path the plugin is to see as its module name, or "" with the reason.
std::string LinkPluginInto(const std::string& folder, const std::string& library, std::string* error);

}  // namespace host
