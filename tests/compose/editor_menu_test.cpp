// The editor's menu through the headless host: quoting the text, the scripts it runs,
// and the fatal-error guard around it.
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "plugin/shell/guard.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"
#include "tests/peer/scripted_peer.h"
#include "tests/support/outgoing_mail.h"
#include "tests/support/plugin_harness.h"

namespace corvane {
namespace {

using corvane_test::PluginHarness;
using host::SetItemText;
using host::UiCall;

class EditorMenuTest : public testing::Test {
 protected:
  // The menu answer has to be queued before the plugin is opened from the editor, because the
  // headless host hands out queued answers when the plugin shows its menu.
  void Choose(int item) {
    harness.ui.AnswerMenu(item);
    harness.host.OpenFromEditor();
  }
  PluginHarness harness;
};

TEST_F(EditorMenuTest, QuotingPutsThePrefixBeforeEveryLineAndKeepsTheLineEnds) {
  harness.host.editor().SetText("one\r\ntwo\nthree");
  // Answer 3 accepts the prefix dialog as shown; it has four items, and the prefix field at index
  // 2 starts as " > " with its own history.
  harness.ui.AnswerDialog(3);
  Choose(1);
  EXPECT_EQ(harness.host.editor().Text(), " > one\r\n > two\n > three");
  const auto dialogs = harness.ui.Calls(UiCall::kDialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]->items.size(), 4u);
  EXPECT_STREQ(dialogs[0]->items[2].Data, " > ");
  EXPECT_STREQ(dialogs[0]->items[2].Param.History, "CorvaneQuot");
  EXPECT_EQ(dialogs[0]->width, 48);

  // This time the prefix field is changed before accepting, and the new prefix goes in front of
  // lines that are already quoted.
  harness.ui.AnswerDialog([](FarDialogItem* items, int) {
    SetItemText(items, 2, "| ");
    return 3;
  });
  Choose(1);
  EXPECT_EQ(harness.host.editor().Text(), "|  > one\r\n|  > two\n|  > three");
  // Cancelling the dialog must leave the text exactly as it was.
  Choose(1);  // Esc to the prefix dialog
  EXPECT_EQ(harness.host.editor().Text(), "|  > one\r\n|  > two\n|  > three");
}

TEST_F(EditorMenuTest, TheConfiguredScriptsAndOneChosenByNameRunOnTheText) {
  const std::string reply = harness.dir.File("reply.cvs");
  // This script prefixes each line, then inserts an empty first line and writes the attribution
  // into it.
  corvane_test::WriteFile(reply,
                          "i = 0\r\n"
                          "while i < nlines()\r\n"
                          "  setline(\"> \" + line(i), i)\r\n"
                          "  i = i + 1\r\n"
                          "wend\r\n"
                          "insline(0, 0)\r\n"
                          "setline(\"Ann wrote:\", 0)\r\n");
  const std::string signature = harness.dir.File("sign.cvs");
  // This script adds the signature as the new last line of the text.
  corvane_test::WriteFile(signature, "insline(nlines() - 1, 1)\r\nsetline(\"-- Bob\", nlines() - 1)\r\n");
  CopyText(ReplyScript, reply.c_str());
  CopyText(NewMessageScript, signature.c_str());

  harness.host.editor().SetText("Shall we meet?\r\nOn Monday?\r\n");
  // Menu item 3 runs ReplyScript and item 2 runs NewMessageScript, as the results of the two
  // scripts set above show.
  Choose(3);  // the reply script
  EXPECT_EQ(harness.host.editor().Text(), "Ann wrote:\r\n> Shall we meet?\r\n> On Monday?\r\n");

  harness.host.editor().SetText("Hello\r\n");
  Choose(2);  // the new-message script
  EXPECT_EQ(harness.host.editor().Text(), "Hello\r\n-- Bob\r\n");

  harness.host.editor().SetText("Yes.\r\n");
  // Item 4 asks for a script path in a dialog whose field starts empty and has its own history;
  // the script named there runs the same way.
  harness.ui.AnswerDialog([&](FarDialogItem* items, int) {
    EXPECT_STREQ(items[2].Param.History, "CorvaneScript");
    EXPECT_STREQ(items[2].Data, "");
    SetItemText(items, 2, reply);
    return 3;
  });
  Choose(4);
  EXPECT_EQ(harness.host.editor().Text(), "Ann wrote:\r\n> Yes.\r\n");
  EXPECT_TRUE(harness.ui.Errors().empty());
}

TEST_F(EditorMenuTest, EscSendingWithoutAMailboxAndAFaultDoNothingHarmful) {
  harness.host.editor().SetText("text");
  harness.host.OpenFromEditor();  // Esc to the menu
  // Item 0 is sending, and no account has been added, so no send dialog opens and no error box is
  // shown.
  Choose(0);                      // no mailbox to send from: nothing happens
  EXPECT_EQ(harness.ui.Calls(UiCall::kDialog).size(), 0u);
  EXPECT_TRUE(harness.ui.Errors().empty());

  // The probe throws inside the send operation. The guard must turn that into exactly one
  // fatal-error box that names the operation, and the editor text must stay untouched.
  g_guard_probe = [](const char* operation) {
    if (std::string(operation) == "SendFromEditor") throw std::runtime_error("deep fault");
  };
  harness.host.OpenFromEditor();
  // Cleared right away so that later calls run without the throwing probe.
  g_guard_probe = nullptr;
  const auto fatal = harness.ui.Calls(UiCall::kFatalError);
  ASSERT_EQ(fatal.size(), 1u);
  EXPECT_NE(fatal[0]->texts[1].find("SendFromEditor"), std::string::npos);
  EXPECT_EQ(harness.host.editor().Text(), "text");
}

TEST_F(EditorMenuTest, TheBreakKeyCancelsSendingFromTheEditor) {
  // With a time-out this long only the break key can end the wait for the server.
  Timeout = 100000;
  corvane_test::ScriptedPeer peer;
  // The peer greets and takes HELO, then stays silent, so the send is left waiting on the server.
  peer.Send("220 ready\r\n").ExpectPrefix("HELO ").Pause(100000);
  peer.Start();
  corvane_test::SendingAccount account;
  account.smtp_port = peer.port();
  corvane_test::AddSendingAccount(account);
  harness.host.editor().SetText("text");
  harness.ui.AnswerMenu(0);
  harness.ui.AnswerDialog([](FarDialogItem* items, int) {
    SetItemText(items, 2, "ann@example.org");
    return 22;
  });
  std::atomic<bool> done{false};
  // Repeats the break event every 20 ms until OpenFromEditor returns, so that a break arrives
  // while the plugin is waiting on the server.
  std::thread breaker([&] {
    while (!done.load()) {
      harness.host.plugin().ProcessEvent(INVALID_HANDLE_VALUE, FE_BREAK, nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  harness.host.OpenFromEditor();
  // Set before the join; otherwise the breaker thread would loop forever and join would never
  // return.
  done = true;
  breaker.join();
  peer.Finish(0);
  EXPECT_TRUE(harness.ui.Errors().empty()) << "the cancel the user asked for needs no error box";
  // A cancel requested by the user must leave nothing on the screen either.
  EXPECT_TRUE(harness.ui.screen().empty());
}

}  // namespace
}  // namespace corvane
