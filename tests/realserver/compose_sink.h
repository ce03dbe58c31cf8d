// What the composing tests against the real SMTP sink share: one sink for the test
// program, a harness with a sending mailbox pointing at it, and the messages the sink
// stored since the test began.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/shell/plugin_settings.h"
#include "tests/support/outgoing_mail.h"
#include "tests/support/plugin_harness.h"
#include "tests/support/real_servers.h"

namespace corvane_test {

// The sink every test of the program sends to: AUTH LOGIN and PLAIN for sender/"sink pass".
class SinkEnvironment : public testing::Environment {
 public:
  static SmtpSink& sink() { return *sink_; }
  void SetUp() override {
    sink_ = new SmtpSink("sender", "sink pass");
    ASSERT_TRUE(sink_->Start()) << sink_->error();
  }
  void TearDown() override {
    delete sink_;
    sink_ = nullptr;
  }

 private:
  static inline SmtpSink* sink_ = nullptr;
};

class SinkTest : public testing::Test {
 protected:
  SinkTest() : before_(SinkEnvironment::sink().Received().size()) {
    corvane::Timeout = 30;
    account.smtp_port = SinkEnvironment::sink().port();
  }
  ~SinkTest() override { EXPECT_TRUE(harness.ui.screen().empty()) << "every status window was taken away"; }

  // The messages the sink stored since the test began.
  std::vector<SinkMessage> Stored() const {
    std::vector<SinkMessage> all = SinkEnvironment::sink().Received();
    return std::vector<SinkMessage>(all.begin() + static_cast<long>(before_), all.end());
  }

  // The header block of a message from the test's account, Date masked; the lines
  // are written with "\n".
  static std::string Head(const std::string& recipient_lines, const std::string& subject, const std::string& content,
                          const std::string& extra = "") {
    return Crlf("Date: <date>\n"
                "From: Test Sender <sender@corvane.test>\n"
                "Reply-To: Test Sender <sender@corvane.test>\n" +
                recipient_lines + "Subject: " + subject +
                "\n"
                "X-Mailer: Corvane v0.1 (build 1)\n"
                "Mime-Version: 1.0\n" +
                content + extra + "\n");
  }

  PluginHarness harness;
  SendingAccount account;

 private:
  size_t before_;
};

}  // namespace corvane_test
