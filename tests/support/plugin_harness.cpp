/*
 * Builds each test's environment. TempDir makes a unique folder and removes it again.
 * PluginHarness's members are built in declaration order (dir, ui, host), so MakeOptions can point
 * the registry variable and the module path into dir before the Host exists. The plugin then comes
 * either from the built library or from the linked entry points with the source language file, and
 * SetStartupInfo runs unless the options say not to.
 */
#include "tests/support/plugin_harness.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "plugin/entry_points.h"

namespace corvane_test {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // TMPDIR is used only when it is set and not empty.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/corvane-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string SourceLanguageFile() { return std::string(CORVANE_SOURCE_DIR) + "/lang/corvane_en.lng"; }

std::string BuiltPluginLibrary() { return std::string(CORVANE_BINARY_DIR) + "/corvane.so"; }

namespace {

host::HostOptions MakeOptions(const TempDir& dir, const HarnessOptions& options) {
  // This overwrites the variable for the whole process, so the harness made last decides it.
  setenv("CORVANE_REGISTRY", dir.File("registry.db").c_str(), 1);
  std::filesystem::create_directories(dir.File("plugins"));
  host::HostOptions host_options;
  // The module path lies inside dir even with the linked plugin, so the files found by
  // BesideModule land in dir/plugins.
  host_options.module_name = dir.File("plugins/corvane.so");
  host_options.struct_size = options.struct_size;
  return host_options;
}

}  // namespace

PluginHarness::PluginHarness(HarnessOptions options) : host(ui, MakeOptions(dir, options)) {
  std::string error;
  if (options.use_dlopen) {
    if (!host.LoadPlugin(BuiltPluginLibrary(), &error)) throw std::runtime_error(error);
  } else {
    host.UsePlugin(LinkedPlugin());
    if (!host.LoadLanguage(SourceLanguageFile(), &error)) throw std::runtime_error(error);
  }
  if (options.start) host.Start();
}

// The panel is closed before host, ui and dir are destroyed in reverse order.
PluginHarness::~PluginHarness() { host.panel().Close(); }

std::string PluginHarness::BesideModule(const std::string& extension) const {
  return dir.File("plugins/corvane." + extension);
}

}  // namespace corvane_test
