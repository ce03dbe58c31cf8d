// The entry points as the host sees them: menus information, too old a host, the
// guard around the panel entry points, and loading the library with dlopen.
#include "plugin/entry_points.h"

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "plugin/shell/guard.h"
#include "plugin/shell/settings_store.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using corvane_test::HarnessOptions;
using corvane_test::PluginHarness;
using host::UiCall;

// The settings are written before the harness starts, so Start reads them. The disks menu string
// and digit are filled either way; only the count follows AddToDisksMenu.
TEST(PluginInfoTest, DisksMenuEntryFollowsTheSetting) {
  for (int add : {0, 1}) {
    HarnessOptions options;
    options.start = false;
    PluginHarness harness(options);
    WriteInt(HKEY_CURRENT_USER_ROOT, "Software\\Corvane\\Plugins\\Corvane\\Common", "", "AddToDisksMenu", add);
    WriteInt(HKEY_CURRENT_USER_ROOT, "Software\\Corvane\\Plugins\\Corvane\\Common", "", "DisksMenuDigit", 7);
    harness.Start();
    PluginInfo info = harness.host.GetPluginInfo();
    EXPECT_EQ(info.StructSize, static_cast<int>(sizeof(PluginInfo)));
    EXPECT_EQ(info.Flags, static_cast<uint32_t>(PF_EDITOR));
    EXPECT_EQ(info.DiskMenuStringsNumber, add);
    EXPECT_EQ(info.DiskMenuStrings[0], harness.Msg(20));
    EXPECT_EQ(info.DiskMenuNumbers[0], 7);
    ASSERT_EQ(info.PluginMenuStringsNumber, 1);
    EXPECT_EQ(info.PluginMenuStrings[0], harness.Msg(145));
    ASSERT_EQ(info.PluginConfigStringsNumber, 1);
    EXPECT_EQ(info.PluginConfigStrings[0], harness.Msg(111));
    EXPECT_EQ(info.CommandPrefix, nullptr);
  }
}

TEST(OpenPluginTest, HostWithTooSmallARecordGetsMessage140AndNoPanel) {
  HarnessOptions options;
  // One byte short of the PluginStartupInfo size.
  options.struct_size = static_cast<int>(sizeof(PluginStartupInfo)) - 1;
  PluginHarness harness(options);
  // Each of the three open paths must show one warning box with message 140 and return no panel.
  for (int from : {OPEN_PLUGINSMENU, OPEN_DISKMENU, OPEN_EDITOR}) {
    harness.ui.Clear();
    EXPECT_EQ(harness.host.plugin().OpenPlugin(from, 0), INVALID_HANDLE_VALUE);
    ASSERT_EQ(harness.ui.Errors().size(), 1u);
    EXPECT_EQ(harness.ui.Errors()[0], harness.Msg(140));
    const UiCall* box = harness.ui.Questions()[0];
    EXPECT_EQ(box->texts[0], harness.Msg(13));
    EXPECT_EQ(box->texts[2], harness.Msg(11));
    EXPECT_EQ(box->flags, static_cast<uint32_t>(FMSG_WARNING));
  }
}

// Installed as g_guard_probe to make the guarded entry point throw; the argument is ignored.
void Throw(const char*) { throw std::runtime_error("deep fault"); }

TEST(GuardTest, EscapingExceptionShowsTheFatalBoxAndGivesTheFailureResult) {
  PluginHarness harness;
  const auto& p = harness.host.plugin();
  HANDLE panel = p.OpenPlugin(OPEN_PLUGINSMENU, 0);
  ASSERT_NE(panel, INVALID_HANDLE_VALUE);
  PluginPanelItem item{};
  PluginPanelItem* items = nullptr;
  int count = 0;
  char dest[CORVANE_DEST_PATH_SIZE] = "/tmp";
  // Each case pairs an entry point with the value it returns once its guard catches an exception.
  // That is FALSE for most of them, 0 for the calls with no result, and -1 for GetFiles and
  // PutFiles.
  struct Case {
    const char* name;
    std::function<int()> call;
    int failure;
  } cases[] = {
      {"GetFindData",
       [&] {
         // The listing is freed only when GetFindData returned nonzero.
         int listed = p.GetFindData(panel, &items, &count, 0);
         if (listed) p.FreeFindData(panel, items, count);
         return listed;
       },
       FALSE},
      {"FreeFindData", [&] { p.FreeFindData(panel, nullptr, 0); return 0; }, 0},
      {"SetDirectory", [&] { return p.SetDirectory(panel, "Box", 0); }, FALSE},
      {"DeleteFiles", [&] { return p.DeleteFiles(panel, &item, 1, 0); }, FALSE},
      {"ProcessKey", [&] { return p.ProcessKey(panel, VK_F7, 0); }, FALSE},
      {"GetFiles", [&] { return p.GetFiles(panel, &item, 1, 0, dest, 0); }, -1},
      {"PutFiles", [&] { return p.PutFiles(panel, &item, 1, 0, 0); }, -1},
      {"GetOpenPluginInfo",
       [&] {
         OpenPluginInfo info{};
         info.StructSize = sizeof(info);
         p.GetOpenPluginInfo(panel, &info);
         return 0;
       },
       0},
      {"Configure", [&] { return p.Configure(0); }, FALSE},
  };
  for (const Case& c : cases) {
    harness.ui.Clear();
    // The probe is cleared right after the call so that the later calls run normally.
    g_guard_probe = &Throw;
    int result = c.call();
    g_guard_probe = nullptr;
    // The fatal box is queued and appears only on ShowPendingFatalErrors.
    harness.host.ShowPendingFatalErrors();
    EXPECT_EQ(result, c.failure) << c.name;
    auto fatal = harness.ui.Calls(UiCall::kFatalError);
    ASSERT_EQ(fatal.size(), 1u) << c.name;
    EXPECT_EQ(fatal[0]->texts[0], "Corvane - Fatal error");
    EXPECT_EQ(fatal[0]->texts[1], std::string("An unhandled exception occured in ") + c.name +
                                      ". Program must be terminated.\r\nPlease save your work and restart corvane.");
    // The library goes on serving calls.
    harness.ui.Clear();
    // The same call without the probe must show no fatal box, so one caught exception does not
    // stop later calls.
    c.call();
    harness.host.ShowPendingFatalErrors();
    EXPECT_TRUE(harness.ui.Calls(UiCall::kFatalError).empty()) << c.name;
  }
  p.ClosePlugin(panel);
}

TEST(GuardTest, AFaultWhileOpeningOrClosingAPanelShowsTheFatalBoxAndLeaksNothing) {
  PluginHarness harness;
  const auto& p = harness.host.plugin();
  struct Case {
    const char* operation;
    std::function<void()> call;
  } cases[] = {
      {"OpenPlugin",
       [&] {
         g_guard_probe = &Throw;
         // A fault while opening yields no panel.
         EXPECT_EQ(p.OpenPlugin(OPEN_PLUGINSMENU, 0), INVALID_HANDLE_VALUE);
       }},
      // The panel is freed all the same (the sanitizer run checks for the leak).
      {"ClosePlugin",
       [&] {
         HANDLE panel = p.OpenPlugin(OPEN_PLUGINSMENU, 0);
         ASSERT_NE(panel, INVALID_HANDLE_VALUE);
         // The probe is set only once the panel is open, so the fault hits ClosePlugin itself.
         g_guard_probe = &Throw;
         p.ClosePlugin(panel);
       }},
  };
  for (const Case& c : cases) {
    harness.ui.Clear();
    c.call();
    g_guard_probe = nullptr;
    harness.host.ShowPendingFatalErrors();
    auto fatal = harness.ui.Calls(UiCall::kFatalError);
    ASSERT_EQ(fatal.size(), 1u) << c.operation;
    // Only the entry point's name inside the second text is checked here.
    EXPECT_NE(fatal[0]->texts[1].find(std::string(" in ") + c.operation + "."), std::string::npos) << c.operation;
  }
}

TEST(LibraryTest, LoadsThroughTheHostCoreAndExportsOnlyTheEntryPoints) {
  HarnessOptions options;
  options.use_dlopen = true;
  PluginHarness harness(options);
  // With use_dlopen the harness loads the built library, and its plugins menu string must still be
  // the non-empty message 145.
  PluginInfo info = harness.host.GetPluginInfo();
  ASSERT_EQ(info.PluginMenuStringsNumber, 1);
  EXPECT_EQ(std::string(info.PluginMenuStrings[0]), harness.Msg(145));
  EXPECT_NE(std::string(info.PluginMenuStrings[0]), "");

  // nm -D --defined-only lists the dynamic symbols the library defines; those of type T or W are
  // the exported functions.
  std::string command = "nm -D --defined-only " + corvane_test::BuiltPluginLibrary();
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> functions;
  char line[512];
  while (fgets(line, sizeof(line), pipe) != nullptr) {
    char address[64], type[8], name[400];
    // The widths 63, 7 and 399 keep each field within its buffer. Lines that do not yield three
    // fields are skipped.
    if (sscanf(line, "%63s %7s %399s", address, type, name) == 3 && (type[0] == 'T' || type[0] == 'W')) {
      functions.insert(name);
    }
  }
  pclose(pipe);
  std::set<std::string> expected = {"SetStartupInfo", "GetPluginInfo",     "OpenPlugin",   "ClosePlugin",
                                    "GetFindData",    "FreeFindData",      "GetOpenPluginInfo",
                                    "SetDirectory",   "DeleteFiles",       "ProcessKey",   "GetFiles",
                                    "PutFiles",       "ProcessEvent",      "Configure"};
  // Exactly these fourteen entry points may be exported, no more and no fewer.
  EXPECT_EQ(functions, expected);
}

}  // namespace
}  // namespace corvane
