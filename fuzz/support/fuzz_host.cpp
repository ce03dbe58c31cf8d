/*
 * Sets up, once per process and on first use, the plugin host that the fuzz targets share.
 * FuzzFolder makes a private temporary folder on its first call and keeps its path. TheWorld
 * builds the World on its first call: it points the registry into that folder, gives the host the
 * plugin linked into this binary, loads the bundled language file and starts the host. FuzzHost,
 * FuzzEditor and FuzzHostCore all go through TheWorld, so whichever is called first does the
 * setup. Any failure during setup aborts the process.
 */
#include "fuzz/support/fuzz_host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "host/core/host.h"
#include "tests/support/linked_plugin.h"

namespace corvane_fuzz {

namespace {

std::string MakeFolder() {
  // Registry writes sync the database; on a memory file system that costs nothing.
  struct stat st;
  // Uses /dev/shm only when it exists as a directory, and otherwise TMPDIR; the next line falls
  // back to /tmp when TMPDIR is unset or empty.
  const char* base = ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/corvane-fuzz-XXXXXX";
  // mkdtemp fills in the XXXXXX of the pattern in place, so on success the pattern is the path of
  // the new folder.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  return pattern;
}

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(FuzzFolder(), ignored);
}

struct World {
  host::HeadlessFrontEnd ui;
  std::unique_ptr<host::Host> host;

  World() {
    const std::string& folder = FuzzFolder();
    // Registered only when the World is built, so the folder is removed at exit only in a process
    // that set up the host.
    std::atexit(RemoveFolder);
    // Set before the host is made, so the registry database lives inside the process's own folder.
    setenv("CORVANE_REGISTRY", (folder + "/registry.db").c_str(), 1);
    std::filesystem::create_directories(folder + "/plugins");
    host::HostOptions options;
    options.module_name = folder + "/plugins/corvane.so";
    host = std::make_unique<host::Host>(ui, options);
    host->UsePlugin(corvane_test::LinkedPlugin());
    std::string error;
    if (!host->LoadLanguage(CORVANE_SOURCE_DIR "/lang/corvane_en.lng", &error)) {
      std::fprintf(stderr, "fuzz host: %s\n", error.c_str());
      std::abort();
    }
    host->Start();
  }
};

}  // namespace

const std::string& FuzzFolder() {
  static const std::string folder = MakeFolder();
  return folder;
}

World& TheWorld() {
  static World* world = new World();  // never destroyed: the plugin may still use it at exit
  return *world;
}

host::HeadlessFrontEnd& FuzzHost() {
  World& world = TheWorld();
  world.ui.Clear();
  return world.ui;
}

host::EditorBuffer& FuzzEditor() { return TheWorld().host->editor(); }

host::Host& FuzzHostCore() { return *TheWorld().host; }

std::string WriteFuzzFile(const char* name, const uint8_t* data, size_t size) {
  const std::string path = FuzzFolder() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

}  // namespace corvane_fuzz
