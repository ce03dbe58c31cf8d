// `corvane reg`: the hand edits of the settings, and export and import in a readable
// form that keeps every byte.
#include "host/tui/reg_command.h"

#include <sstream>

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/code_page_scope.h"

namespace host {
namespace {

class RegCommandTest : public ::testing::Test {
 protected:
  // Each test gets its own registry file inside its temporary folder.
  void SetUp() override { setenv("CORVANE_REGISTRY", dir.File("registry.db").c_str(), 1); }
  // Clears out and err before each run so the checks see only this call's output. input serves as
  // standard input, and the exit code is returned.
  int Run(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    out.str("");
    err.str("");
    return RunRegCommand(args, in, out, err);
  }
  corvane_test::TempDir dir;
  std::ostringstream out, err;
};

const char* kCommon = "Software\\Corvane\\Plugins\\Corvane\\Common";

TEST_F(RegCommandTest, SetGetListAndDeleteAsThePluginReadsThem) {
  // Under CP866, text given in UTF-8 is stored as console bytes.
  const corvane_test::ScopedCodePage cp866(platform::kCp866CodePage);
  EXPECT_EQ(Run({"set", kCommon, "StartBlock", "%начало%"}), 0) << err.str();
  // The path is written with slashes here, yet later reads through kCommon find Timeout, so "/"
  // and "\" both separate keys in command paths.
  EXPECT_EQ(Run({"setnum", "Software/Corvane/Plugins/Corvane/Common", "Timeout", "-5"}), 0) << err.str();
  // Stored as the plugin reads it: console bytes with their NUL, a 4-byte number.
  platform::RegKey key = 0;
  ASSERT_EQ(platform::RegOpenKey(kCommon, &key), platform::kRegOk);
  char text[32];
  uint32_t size = sizeof text, type = 0;
  ASSERT_EQ(platform::RegQueryValue(key, "StartBlock", &type, text, &size), platform::kRegOk);
  EXPECT_EQ(type, platform::kRegSz);
  // Eight console bytes plus the terminating NUL, which size counts.
  EXPECT_EQ(std::string(text, size), std::string("%\xad\xa0\xe7\xa0\xab\xae%", 8) + '\0');
  int32_t number = 0;
  size = 4;
  ASSERT_EQ(platform::RegQueryValue(key, "Timeout", &type, &number, &size), platform::kRegOk);
  EXPECT_EQ(number, -5);

  // Value names match without case: "startblock" finds StartBlock.
  EXPECT_EQ(Run({"get", kCommon, "startblock"}), 0);
  EXPECT_EQ(out.str(), "%начало%\n");
  EXPECT_EQ(Run({"list", "Software\\Corvane\\Plugins\\Corvane"}), 0);
  // A key holding only subkeys lists their names, each ending in a backslash.
  EXPECT_EQ(out.str(), "Common\\\n");
  EXPECT_EQ(Run({"list", kCommon}), 0);
  // Values are listed as "name"=value, with numbers as dword: in signed decimal.
  EXPECT_EQ(out.str(), "\"StartBlock\"=\"%начало%\"\n\"Timeout\"=dword:-5\n");

  // Without -r, a key with subkeys is not deleted, and the run fails with 1.
  EXPECT_EQ(Run({"delete", "Software\\Corvane"}), 1);
  EXPECT_NE(err.str().find("subkeys"), std::string::npos) << err.str();
  EXPECT_EQ(Run({"delete", kCommon, "Timeout"}), 0);
  EXPECT_EQ(Run({"get", kCommon, "Timeout"}), 1);
  EXPECT_NE(err.str().find("not found"), std::string::npos);
  EXPECT_EQ(Run({"delete", "-r", "Software\\Corvane"}), 0);
  EXPECT_EQ(Run({"list", kCommon}), 1);
  // A malformed number or an unknown command gives 2, while missing keys or values give 1.
  EXPECT_EQ(Run({"setnum", kCommon, "Timeout", "sixty"}), 2);
  EXPECT_EQ(Run({"frobnicate"}), 2);
}

TEST_F(RegCommandTest, SetWarnsWhereTextMostLikelyStandsForANumber) {
  struct Case {
    const char* name;
    const char* before;  // "setnum N", "set TEXT" or nullptr for no value
    const char* text;
    const char* warning;  // a part of the warning, or nullptr for none
  } cases[] = {
      {"Timeout", "setnum 5", "30", "setnum \"Software\\Corvane\\Plugins\\Corvane\\Common\" Timeout 30"},
      {"Timeout", nullptr, "30", "Timeout is stored as text"},
      {"Timeout", "setnum 5", "thirty", "held a number and now holds text that is no number"},
      {"Timeout", "set 5", "-7", "setnum \"Software\\Corvane\\Plugins\\Corvane\\Common\" Timeout -7"},
      {"SaveDir", "set /tmp", "/home/ann", nullptr},
      {"SaveDir", nullptr, "-", nullptr},
  };
  for (const Case& c : cases) {
    // The whole tree is cleared so that no value from a previous case affects this one.
    Run({"delete", "-r", "Software"});
    if (c.before != nullptr) {
      std::string before = c.before;
      // c.before is split at its first blank into the command and the value.
      size_t blank = before.find(' ');
      ASSERT_EQ(Run({before.substr(0, blank), kCommon, c.name, before.substr(blank + 1)}), 0);
    }
    EXPECT_EQ(Run({"set", kCommon, c.name, c.text}), 0) << c.text;
    if (c.warning == nullptr) {
      EXPECT_EQ(err.str(), "") << c.text;
    } else {
      // A warning is written to err with this prefix at its start, and the exit code stays 0.
      EXPECT_EQ(err.str().rfind("corvane reg: warning: ", 0), 0u) << err.str();
      EXPECT_NE(err.str().find(c.warning), std::string::npos) << err.str();
    }
    EXPECT_EQ(Run({"get", kCommon, c.name}), 0);
    // With or without a warning, set stores the text exactly as given.
    EXPECT_EQ(out.str(), std::string(c.text) + "\n") << "the text is stored as given";
  }
}

// On the UTF-8 page whole characters read as themselves and every other byte (a lone
// lead byte, a scrambled password's 0xFF) as \xNN, so import gives the same bytes back.
TEST_F(RegCommandTest, ExportAndImportKeepEveryByteOnTheUtf8Page) {
  const corvane_test::ScopedCodePage utf8(platform::kUtf8CodePage);
  platform::RegKey key = 0;
  ASSERT_EQ(platform::RegCreateKey(kCommon, &key, nullptr), platform::kRegOk);
  // Fourteen bytes including the NUL; the export must carry each of them.
  const std::string value = std::string("mail.\xD1\x8F\xD1.\xFF\xEF\xBF\xBD", 13) + '\0';
  platform::RegSetValue(key, "POPserver", platform::kRegSz, value.data(), static_cast<uint32_t>(value.size()));
  ASSERT_EQ(Run({"export", "Software\\Corvane"}), 0) << err.str();
  const std::string exported = out.str();
  EXPECT_NE(exported.find("\"POPserver\"=\"mail.я\\xD1.\\xFF\uFFFD\""), std::string::npos) << exported;

  // Switching to another file means the import fills an empty store, so reading back proves the
  // bytes came from the exported text.
  setenv("CORVANE_REGISTRY", dir.File("other.db").c_str(), 1);
  // "-" makes import read from standard input, which is the exported text here.
  ASSERT_EQ(Run({"import", "-"}, exported), 0) << err.str();
  ASSERT_EQ(platform::RegOpenKey(kCommon, &key), platform::kRegOk);
  char read[64] = {};
  uint32_t type = 0, size = sizeof read;
  ASSERT_EQ(platform::RegQueryValue(key, "POPserver", &type, read, &size), platform::kRegOk);
  EXPECT_EQ(std::string(read, size), value);
}

TEST_F(RegCommandTest, ExportAndImportKeepEveryByte) {
  const corvane_test::ScopedCodePage cp866(platform::kCp866CodePage);
  platform::RegKey key = 0;
  // The key name holds a blank and quotes, and the export keeps them inside the brackets.
  std::string mailbox = "Software\\Corvane\\Plugins\\Corvane\\Mailboxes\\Home \"Box\"";
  ASSERT_EQ(platform::RegCreateKey(mailbox.c_str(), &key, nullptr), platform::kRegOk);
  // A scrambled password: 0xFF and bytes above 0x80, box drawing and quotes.
  std::string password = std::string("\xff\x81\xb3\xfe\x9a\"\\", 7) + '\0';
  platform::RegSetValue(key, "Password", platform::kRegSz, password.data(), static_cast<uint32_t>(password.size()));
  uint32_t port = 143;
  platform::RegSetValue(key, "POPport", platform::kRegDword, &port, 4);
  // A binary value is exported as comma-separated hex bytes.
  platform::RegSetValue(key, "Raw", platform::kRegBinary, "\x00\x01", 2);
  ASSERT_EQ(Run({"export", "Software\\Corvane"}), 0) << err.str();
  std::string exported = out.str();
  EXPECT_NE(exported.find("[Software\\Corvane\\Plugins\\Corvane\\Mailboxes\\Home \"Box\"]"), std::string::npos) << exported;
  EXPECT_NE(exported.find("\"POPport\"=dword:143"), std::string::npos);
  // Cyrillic letters read as themselves, other bytes as \xNN.
  EXPECT_NE(exported.find("\"Password\"=\"\\xFFБ\\xB3\\xFEЪ\\\"\\\\\""), std::string::npos) << exported;
  EXPECT_NE(exported.find("\"Raw\"=hex:00,01"), std::string::npos);

  setenv("CORVANE_REGISTRY", dir.File("other.db").c_str(), 1);
  ASSERT_EQ(Run({"import", "-"}, exported), 0) << err.str();
  ASSERT_EQ(Run({"export", "Software\\Corvane"}), 0);
  // Everything after the first line of the second export must equal the first export, so importing
  // loses nothing.
  EXPECT_EQ(out.str().substr(out.str().find('\n')), exported.substr(exported.find('\n'))) << "the same tree";

  // A key right below the root whose name holds "/" comes back as one key.
  setenv("CORVANE_REGISTRY", dir.File("slash.db").c_str(), 1);
  ASSERT_EQ(platform::RegCreateKey("Home/Work", &key, nullptr), platform::kRegOk);
  platform::RegSetValue(key, "POPport", platform::kRegDword, &port, 4);
  // With no path, export writes the whole tree.
  ASSERT_EQ(Run({"export"}), 0) << err.str();
  exported = out.str();
  setenv("CORVANE_REGISTRY", dir.File("slash-again.db").c_str(), 1);
  ASSERT_EQ(Run({"import", "-"}, exported), 0) << err.str();
  ASSERT_EQ(Run({"export"}), 0);
  EXPECT_EQ(out.str().substr(out.str().find('\n')), exported.substr(exported.find('\n'))) << exported;

  EXPECT_EQ(Run({"import", "-"}, "[Key]\n\"Name\"=dword:x\n"), 1);
  EXPECT_NE(err.str().find("line 2"), std::string::npos) << err.str();
  // A value line before any [key] line is rejected with 1.
  EXPECT_EQ(Run({"import", "-"}, "\"Name\"=\"v\"\n"), 1) << "a value before any key";
}

}  // namespace
}  // namespace host
