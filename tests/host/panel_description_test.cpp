// When the host asks the plugin for its panel description: after the calls that can
// change it, never for keys the plugin leaves to the host (the cursor keys of a long
// listing would otherwise each cost a GetOpenPluginInfo).
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/plugin_harness.h"

namespace host {
namespace {

// A plugin whose title is a word it changes on request, counting the descriptions asked.
struct TitlePlugin {
  // The copy is kept so that ProcessKey can later call startup.Control.
  static inline PluginStartupInfo startup{};
  // Counts GetOpenPluginInfo calls; the fixture resets it to 0 after opening so each test counts
  // only its own asks.
  static inline int asks = 0;
  // This is static and outlives a test, so the fixture sets it back to "first" before starting.
  static inline std::string word = "first";
  static inline int panel = 0;

  static void SetStartupInfo(const PluginStartupInfo* info) { startup = *info; }
  // The address of panel serves as the plugin's handle.
  static HANDLE OpenPlugin(int, intptr_t) { return &panel; }
  static void ClosePlugin(HANDLE) {}
  // The items are value-initialised and made with new[], and FreeFindData releases them with the
  // matching delete[].
  static int GetFindData(HANDLE, PluginPanelItem** items, int* count, int) {
    *items = new PluginPanelItem[2]();
    std::strcpy((*items)[0].FindData.cFileName, "one");
    std::strcpy((*items)[1].FindData.cFileName, "two");
    *count = 2;
    return TRUE;
  }
  static void FreeFindData(HANDLE, PluginPanelItem* items, int) { delete[] items; }
  static void GetOpenPluginInfo(HANDLE, OpenPluginInfo* info) {
    ++asks;
    *info = OpenPluginInfo{};
    info->StructSize = sizeof(OpenPluginInfo);
    // PanelTitle points into word, so the title read is whatever word holds at the time of the
    // call.
    info->PanelTitle = word.c_str();
    info->CurDir = "";
  }
  static int SetDirectory(HANDLE, const char* dir, int) {
    // Entering a folder makes its name the title, which is why SetDirectory("Sub") is expected to
    // show "Sub".
    word = dir;
    return TRUE;
  }
  static int ProcessKey(HANDLE handle, int key, unsigned mods) {
    if (key == 'T' && mods == PKF_CONTROL) {  // handled: a new title
      word = "handled";
      return TRUE;
    }
    // Ctrl+D changes the title and asks for a redraw, yet returns FALSE. The host must still ask
    // again for the description, even though the key is left to it.
    if (key == 'D' && mods == PKF_CONTROL) {  // left to the host, after asking for a redraw
      word = "redrawn";
      startup.Control(handle, FCTL_REDRAWPANEL, nullptr);
      return FALSE;
    }
    return FALSE;
  }
  static int ProcessEvent(HANDLE, int, void*) { return FALSE; }
  static int Configure(int) {
    word = "configured";
    return TRUE;
  }

  static PluginEntryPoints Entries() {
    PluginEntryPoints e;
    e.SetStartupInfo = &SetStartupInfo;
    e.OpenPlugin = &OpenPlugin;
    e.ClosePlugin = &ClosePlugin;
    e.GetFindData = &GetFindData;
    e.FreeFindData = &FreeFindData;
    e.GetOpenPluginInfo = &GetOpenPluginInfo;
    e.SetDirectory = &SetDirectory;
    e.ProcessKey = &ProcessKey;
    e.ProcessEvent = &ProcessEvent;
    e.Configure = &Configure;
    return e;
  }
};

class PanelDescriptionTest : public ::testing::Test {
 protected:
  // start = false lets the plugin be registered before Start. Opening the panel asks for the
  // description once, and that ask is cleared afterwards.
  PanelDescriptionTest() : harness_({.start = false}) {
    TitlePlugin::word = "first";
    harness_.host.UsePlugin(TitlePlugin::Entries());
    harness_.host.Start();
    EXPECT_TRUE(panel().Open());
    EXPECT_EQ(panel().description().title, "first");
    TitlePlugin::asks = 0;
  }
  PluginPanel& panel() { return harness_.host.panel(); }
  corvane_test::PluginHarness harness_;
};

TEST_F(PanelDescriptionTest, KeysLeftToTheHostDoNotAskForTheDescription) {
  const uint64_t listing = panel().listing_version();
  // The plugin returns FALSE for every cursor key, leaving them to the host.
  for (int key : {VK_DOWN, VK_UP, VK_NEXT, VK_END}) EXPECT_FALSE(panel().ProcessKey(key, 0));
  EXPECT_EQ(TitlePlugin::asks, 0);
  // Keys left to the host change neither the listing nor the cached title.
  EXPECT_EQ(panel().listing_version(), listing);
  EXPECT_EQ(panel().description().title, "first");
}

TEST_F(PanelDescriptionTest, CallsThatCanChangeThePanelShowItsNewDescription) {
  struct Case {
    const char* what;
    std::function<void(PluginPanel&, Host&)> call;
    const char* title;
  };
  const Case cases[] = {
      {"a key the plugin handled", [](PluginPanel& p, Host&) { p.ProcessKey('T', PKF_CONTROL); }, "handled"},
      {"a redraw asked inside a key", [](PluginPanel& p, Host&) { p.ProcessKey('D', PKF_CONTROL); }, "redrawn"},
      {"entering a folder", [](PluginPanel& p, Host&) { p.SetDirectory("Sub"); }, "Sub"},
      {"configuration", [](PluginPanel&, Host& h) { h.Configure(0); }, "configured"},
  };
  // asks is reset for each case, so each case must itself cause at least one ask and end with its
  // own title.
  for (const Case& c : cases) {
    TitlePlugin::asks = 0;
    c.call(panel(), harness_.host);
    EXPECT_GE(TitlePlugin::asks, 1) << c.what;
    EXPECT_EQ(panel().description().title, c.title) << c.what;
  }
}

}  // namespace
}  // namespace host
