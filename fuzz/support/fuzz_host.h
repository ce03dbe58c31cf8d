// The world a fuzz target runs the plugin in: one headless host with the plugin linked
// in and started, a registry and a plugin folder of its own in a temporary folder, and
// the message texts of the language file. Set up once per process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/core/editor_buffer.h"
#include "host/core/host.h"
#include "host/headless/headless_front_end.h"

namespace corvane_fuzz {

// Starts the host on the first call; later calls only forget what the front end
// recorded, so that a long run does not grow without end.
host::HeadlessFrontEnd& FuzzHost();

// The text the plugin sees in the editor (EditorControl).
host::EditorBuffer& FuzzEditor();

// The host itself, for a target that replaces its language file.
host::Host& FuzzHostCore();

// The temporary folder of this process (on a memory file system where there is one).
const std::string& FuzzFolder();

// Writes the bytes into the file `name` of the folder and gives its path.
std::string WriteFuzzFile(const char* name, const uint8_t* data, size_t size);

}  // namespace corvane_fuzz
