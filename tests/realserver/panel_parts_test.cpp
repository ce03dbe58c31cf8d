// Messages of a real Dovecot opened as folders of their parts, through the panel's
// entry points: the parts named as the message names them, copied out byte for byte as
// Python's email package extracts them, viewed as text; POP3 fetches the message once,
// IMAP4 only the section asked for; a message saved to a file and stored back into a
// folder arrives identical.
#include <sys/stat.h>

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "plugin/mime/parsed_message.h"
#include "plugin/mime/part_folder.h"
#include "plugin/shell/message_file_name.h"
#include "plugin/net/imap.h"
#include "plugin/net/imap_fetch_items.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/startup.h"
#include "tests/panel/panel_test_support.h"
#include "tests/support/demo_mail.h"
#include "tests/support/private_lock_folder.h"
#include "tests/support/real_servers.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;
using corvane_test::ReadFile;
using corvane_test::RealServerBench;
using corvane_test::SeedMessage;
using corvane_test::TempDir;

auto* const bench = RealServerBench::Install();

enum { kDestinationEdit = 3, kCopyButton = 6 };

std::string FromBase64(const std::string& text) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (char c : text) {
    size_t at = kAlphabet.find(c);
    if (at == std::string::npos) continue;
    value = (value << 6) | static_cast<unsigned>(at);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((value >> bits) & 0xFF));
    }
  }
  return out;
}

// Section → the part's bytes as Python's email package extracts them from the file.
std::map<std::string, std::string> PythonParts(const std::string& file) {
  std::string command = "/usr/bin/python3 " + std::string(CORVANE_SOURCE_DIR) + "/tests/mime/python_parts.py " + file;
  std::map<std::string, std::string> parts;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return parts;
  char line[1 << 16];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    size_t space = text.find(' ');
    if (space != std::string::npos) parts[text.substr(0, space)] = FromBase64(text.substr(space + 1));
  }
  pclose(pipe);
  return parts;
}

class PanelPartsTest : public testing::TestWithParam<uint32_t> {
 protected:
  PanelPartsTest() {
    corvane_test::UsePrivateLockFolder();
    Timeout = 30;
    static std::atomic<int> users{0};
    user_ = "parts" + std::to_string(users++);
    seeds_ = corvane_test::ShapeMessages("INBOX");
    std::vector<SeedMessage> all = seeds_;
    all.push_back(corvane_test::MakeMessage("Archive", "kept-1", "Kept", "", "kept\r\n"));
    RealServerBench::dovecot().AddUser(user_, "pw", all);
    const bool imap = GetParam() == kMailboxImap4;
    const int port = imap ? RealServerBench::dovecot().imap_port() : RealServerBench::dovecot().pop3_port();
    AddMailbox({.name = "Box", .type = GetParam(), .port = port, .login = user_, .password = "pw"});
    DebugSession = 1;
    EXPECT_TRUE(panel().Open());
    EXPECT_EQ(panel().SetDirectory("Box"), TRUE) << Errors();
    if (imap) {
      EXPECT_EQ(panel().SetDirectory("INBOX"), TRUE) << Errors();
    }
  }
  ~PanelPartsTest() override { DebugSession = 0; }

  host::PluginPanel& panel() { return harness.host.panel(); }
  std::string Errors() {
    std::string all;
    for (const std::string& e : harness.ui.Errors()) all += e + "\n";
    return all;
  }
  // The listing's name of the message with this Message-ID: the IMAP4 listing shows
  // no Message-ID, so the messages are found by the order they were delivered in.
  std::string NameOf(const std::string& message_id) {
    for (size_t k = 0; k < seeds_.size(); ++k) {
      if (seeds_[k].message_id != message_id) continue;
      for (int i = 0; i < panel().item_count(); ++i) {
        if (MessageNumberOf(panel().item(i).FindData.cFileName) == static_cast<long>(k + 1)) {
          return panel().item(i).FindData.cFileName;
        }
      }
    }
    return "<" + message_id + " not listed>";
  }
  const SeedMessage& Seed(const std::string& message_id) {
    for (const SeedMessage& seed : seeds_) {
      if (seed.message_id == message_id) return seed;
    }
    throw std::runtime_error("no seed " + message_id);
  }
  // The names listed, and the names expected as the console shows them.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < panel().item_count(); ++i) {
      std::string name = panel().item(i).FindData.cFileName;
      if (name != "..") names.push_back(name);
    }
    return names;
  }
  static std::vector<std::string> Shown(const std::vector<std::string>& utf8) {
    std::vector<std::string> names;
    for (const std::string& name : utf8) names.push_back(platform::Utf8ToConsole(name));
    return names;
  }
  // Enter on the message: the panel shows its parts.
  void Open(const std::string& message_id) {
    ASSERT_TRUE(panel().SetCurrent(NameOf(message_id)));
    ASSERT_EQ(panel().ProcessKey(VK_RETURN, 0), TRUE) << Errors();
    ASSERT_EQ(harness.ui.Errors().size(), 0u) << Errors();
    panel().Read();
  }
  // F5 of the named parts into `folder`.
  int CopyParts(const std::vector<std::string>& names, const std::string& folder) {
    panel().ClearSelection();
    for (const std::string& name : names) EXPECT_TRUE(panel().Select(platform::Utf8ToConsole(name))) << name;
    harness.ui.AnswerDialog([=](FarDialogItem* items, int) {
      host::SetItemText(items, kDestinationEdit, folder + "/");
      return kCopyButton;
    });
    std::string dest = folder;
    return panel().GetFiles(false, &dest);
  }
  // F3: what the host's viewer would get for the current item.
  std::string Viewed(const std::string& name) {
    EXPECT_TRUE(panel().SetCurrent(name)) << name;
    TempDir view;
    std::string dest = view.path();
    EXPECT_EQ(panel().GetFiles(false, &dest, OPM_SILENT | OPM_VIEW, true), 1) << Errors();
    for (const auto& entry : std::filesystem::directory_iterator(view.path())) return ReadFile(entry.path());
    return "";
  }

  PluginHarness harness;
  TempDir out;
  std::string user_;
  std::vector<SeedMessage> seeds_;
};

TEST_P(PanelPartsTest, PartsNamedAndCopiedOutAsPythonExtractsThem) {
  const SeedMessage& mixed = Seed("<mixed-1@example.org>");
  const std::string message_name = NameOf(mixed.message_id);
  Open(mixed.message_id);
  EXPECT_EQ(Names(), Shown({"message.txt", "отчёт.pdf", "bild ü.png", ".._.._etc_passwd", "bild ü (2).png"}));
  ASSERT_EQ(CopyParts({"message.txt", "отчёт.pdf", "bild ü.png", ".._.._etc_passwd", "bild ü (2).png"}, out.path()), 1)
      << Errors();

  // The same message as a file, as Python reads it.
  TempDir source;
  corvane_test::WriteFile(source.File("mixed.eml"), mixed.content);
  std::map<std::string, std::string> python = PythonParts(source.File("mixed.eml"));
  ParsedMessage parsed(mixed.content);
  for (const PartEntry& entry : PartFolder(parsed.Body())) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(ReadFile(out.File(entry.name)), python[entry.part->section]);
  }
  // Nothing was written outside the destination.
  EXPECT_FALSE(corvane_test::FileExists(out.path() + "/../etc/passwd"));

  // F3 on the text: koi8-r read into the console code page.
  EXPECT_NE(Viewed("message.txt").find(platform::Utf8ToConsole("Привет, мир!")), std::string::npos);

  // ".." goes back to the listing, the cursor on the message.
  ASSERT_EQ(panel().SetDirectory(".."), TRUE);
  panel().Read();
  EXPECT_NE(panel().Find(message_name), -1);
  EXPECT_EQ(harness.ui.Errors().size(), 0u) << Errors();
}

TEST_P(PanelPartsTest, AttachedMessageIsAFolderAndTheViewerReadsMessages) {
  // F3 on a message in the listing: its reading first, then the raw message.
  const SeedMessage& html = Seed("<html-1@example.com>");
  std::string view = Viewed(NameOf(html.message_id));
  const size_t page = view.find("\f\n");
  ASSERT_NE(page, std::string::npos) << view;
  EXPECT_NE(view.find("Subject: Your order"), std::string::npos) << view;
  EXPECT_NE(view.find(platform::Utf8ToConsole("Заказ № 42")), std::string::npos) << view;
  EXPECT_NE(view.find("here <https://shop.example.com/t?id=42>"), std::string::npos) << view;
  EXPECT_EQ(view.substr(page + 2), html.content);

  Open("<fwd-1@example.org>");
  EXPECT_EQ(Names(), Shown({"message.txt", "The report"}));
  ASSERT_EQ(panel().SetDirectory("The report"), TRUE) << Errors();
  panel().Read();
  EXPECT_EQ(Names(), Shown({"message.txt", "figures.csv"}));
  ASSERT_EQ(CopyParts({"figures.csv"}, out.path()), 1) << Errors();
  EXPECT_EQ(ReadFile(out.File("figures.csv")), "a,b\r\n1,2");
  EXPECT_NE(Viewed("message.txt").find(platform::Utf8ToConsole("Café au lait, naïve résumé.")), std::string::npos);
  ASSERT_EQ(panel().SetDirectory(".."), TRUE);
  panel().Read();
  EXPECT_EQ(Names(), Shown({"message.txt", "The report"}));
  EXPECT_EQ(harness.ui.Errors().size(), 0u) << Errors();
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, PanelPartsTest, testing::Values(kMailboxPop3, kMailboxImap4),
                         [](const auto& info) { return info.param == kMailboxPop3 ? "Pop3" : "Imap4"; });

using PanelPartsImapTest = PanelPartsTest;
using PanelPartsPop3Test = PanelPartsTest;

// POP3 fetches the message once while its folder is open, however many parts are read.
TEST_P(PanelPartsPop3Test, MessageFetchedOnce) {
  Open("<mixed-1@example.org>");
  ASSERT_EQ(CopyParts({"отчёт.pdf"}, out.path()), 1) << Errors();
  ASSERT_EQ(CopyParts({"bild ü.png"}, out.path()), 1) << Errors();
  Viewed("message.txt");
  const std::string log = ReadFile(harness.BesideModule("pop"));
  size_t retrievals = 0;
  for (size_t at = log.find("RETR "); at != std::string::npos; at = log.find("RETR ", at + 1)) ++retrievals;
  EXPECT_EQ(retrievals, 1u) << log;
}
INSTANTIATE_TEST_SUITE_P(Pop3, PanelPartsPop3Test, testing::Values(kMailboxPop3));

// IMAP4: the structure for the folder, then only the section asked for.
TEST_P(PanelPartsImapTest, OnlyTheSectionAskedForTravels) {
  Open("<mixed-1@example.org>");
  ASSERT_EQ(CopyParts({"отчёт.pdf"}, out.path()), 1) << Errors();
  std::string log = ReadFile(harness.BesideModule("imap"));
  EXPECT_NE(log.find("BODYSTRUCTURE"), std::string::npos) << log;
  EXPECT_NE(log.find("BODY.PEEK[2]"), std::string::npos) << log;
  for (const char* other : {"BODY.PEEK[1]", "BODY.PEEK[3]", "BODY[]", "RFC822.TEXT", "BODY[TEXT]", "BODY.PEEK[]"}) {
    EXPECT_EQ(log.find(other), std::string::npos) << other << "\n" << log;
  }
}

// A message saved with F5 and copied back into a folder, stored there: identical, with
// its own date as the internal date; a file that is no message is not offered for it.
TEST_P(PanelPartsImapTest, MessageSavedAndStoredBackArrivesIdentical) {
  const SeedMessage& cp1251 = Seed("<cp-1@example.ru>");
  panel().ClearSelection();
  ASSERT_TRUE(panel().Select(NameOf(cp1251.message_id)));
  harness.ui.AnswerDialog([&](FarDialogItem* items, int) {
    host::SetItemText(items, kDestinationEdit, out.path() + "/saved.eml");
    return kCopyButton;
  });
  std::string dest = out.path();
  ASSERT_EQ(panel().GetFiles(false, &dest), 1) << Errors();
  const std::string saved = ReadFile(out.File("saved.eml"));
  ASSERT_EQ(saved, cp1251.content);

  ASSERT_EQ(panel().SetDirectory(".."), TRUE);
  ASSERT_EQ(panel().SetDirectory("Archive"), TRUE) << Errors();
  ASSERT_EQ(chdir(out.path().c_str()), 0);
  std::vector<PluginPanelItem> items(1);
  std::strcpy(items[0].FindData.cFileName, "saved.eml");
  items[0].Flags = PPIF_SELECTED;
  harness.ui.AnswerMessage(0);  // Store
  ASSERT_EQ(panel().PutFiles(items), 1) << Errors();
  EXPECT_EQ(items[0].Flags & PPIF_SELECTED, 0u);

  // Another session finds it in Archive, byte for byte, dated as the message.
  IMAP check(false, "", 0);
  ASSERT_EQ(check.Connect("127.0.0.1", RealServerBench::dovecot().imap_port()), 0);
  ASSERT_EQ(check.Login(user_.c_str(), "pw"), 0);
  ASSERT_EQ(check.Select("Archive"), 0);
  ASSERT_EQ(check.Exists, 2);
  ASSERT_EQ(check.Fetch(2, "INTERNALDATE", 0, 0, nullptr), 0);
  FetchedMessage fetched;
  for (const ImapResponse& response : check.Responses()) ReadFetchAnswer(response, &fetched);
  // 07:15 at +0300; Dovecot keeps the instant in the file's time and answers in UTC.
  EXPECT_EQ(fetched.internal_date, "05-Dec-2026 04:15:00 +0000");
  const char* stored = check.FetchMessage(2, static_cast<int>(saved.size()), nullptr);
  ASSERT_NE(stored, nullptr) << check.LastError();
  EXPECT_EQ(std::string(stored, static_cast<size_t>(check.DataLength)), saved);
  EXPECT_EQ(check.Logout(), 0);

  // A plain text file goes the sending way: the store question is not asked.
  corvane_test::WriteFile(out.File("note.txt"), "just a note\n");
  std::strcpy(items[0].FindData.cFileName, "note.txt");
  items[0].Flags = PPIF_SELECTED;
  harness.ui.Clear();
  panel().PutFiles(items);
  for (const host::UiCall* call : harness.ui.Questions()) {
    for (const std::string& line : call->texts) EXPECT_EQ(line.find(harness.Msg(412)), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Imap4, PanelPartsImapTest, testing::Values(kMailboxImap4));

}  // namespace
}  // namespace corvane
