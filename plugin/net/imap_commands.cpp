// The IMAP4 commands and what the session learns from their responses.
#include <climits>
#include <cstring>
#include <utility>

#include "plugin/net/imap.h"
#include "plugin/net/imap_arguments.h"
#include "plugin/net/session_lock.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/text.h"

namespace corvane {
namespace {

// The command text being built: a word, then arguments, refused as a whole when one of
// them cannot be sent.
class CommandText {
 public:
  explicit CommandText(const char* word) : ok_(true), text_{} { CopyText(text_, word); }
  CommandText& Quoted(const char* argument) {
    ok_ = ok_ && AppendChar(text_, sizeof text_, ' ') &&
          AppendQuoted(text_, sizeof text_, argument);
    return *this;
  }
  CommandText& Verbatim(const char* argument) {
    ok_ = ok_ && AppendChar(text_, sizeof text_, ' ') &&
          AppendVerbatim(text_, sizeof text_, argument);
    return *this;
  }
  CommandText& Number(long number) {
    char digits[24];
    FormatText(digits, sizeof digits, "%ld", number);
    return Verbatim(digits);
  }
  bool ok() const { return ok_; }
  const char* text() const { return text_; }

 private:
  bool ok_;
  char text_[kImapCommandTextSize];
};

// A number of an answer as a count, cut to INT_MAX.
int CountOf(const ImapValue& value) {
  return value.number > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(value.number);
}

}  // namespace

int IMAP::Login(const char* user, const char* password) {
  CommandText command("LOGIN");
  if (!command.Quoted(user).Quoted(password).ok()) return Refuse();
  return RunCommand(command.text(), nullptr);
}

int IMAP::Capability() {
  const int result = RunCommand("CAPABILITY", "CAPABILITY");
  if (result != kImapOk || !Connected) return result;
  for (const ImapResponse& response : responses_) {
    if (!response.IsNamed("CAPABILITY")) continue;
    for (size_t j = 1; j < response.values.size(); ++j) {
      const ImapValue& word = response.values[j];
      if (word.kind == ImapKind::kAtom && CompareNoCaseN(word.text.c_str(), "IMAP4", 5) == 0) return kImapOk;
    }
  }
  SetError(Msg(153));
  return kImapNotImap4;
}

int IMAP::List(const char* reference, const char* pattern, std::vector<ListedMailbox>* folders) {
  CommandText command("LIST");
  if (!command.Verbatim(reference).Verbatim(pattern).ok()) return Refuse();
  const int result = RunCommand(command.text(), "LIST");
  if (result != kImapOk || !Connected) return result;
  folders->reserve(folders->size() + responses_.size());
  ListedMailbox listed;
  for (const ImapResponse& response : responses_) {
    if (ReadListAnswer(response, &listed)) folders->push_back(std::move(listed));
  }
  return result;
}

bool IMAP::FindExists() {
  for (const ImapResponse& response : responses_) {
    if (response.IsNumbered("EXISTS")) {
      Exists = CountOf(response.values[0]);
      return true;
    }
  }
  return false;
}

int IMAP::Select(const char* mailbox) {
  CommandText command("SELECT");
  if (!command.Quoted(mailbox).ok()) return Refuse();
  const int result = RunCommand(command.text(), "SELECT");
  if (result == kImapOk && Connected) {
    Exists = 0;
    FindExists();
  }
  return result;
}

int IMAP::Status(const char* mailbox, const char* items, MailboxCounts* counts) {
  CommandText command("STATUS");
  if (!command.Quoted(mailbox).Verbatim(items).ok()) return Refuse();
  *counts = MailboxCounts{};
  const int result = RunCommand(command.text(), "STATUS");
  if (result != kImapOk || !Connected) return result;
  for (const ImapResponse& response : responses_) {
    if (ReadStatusAnswer(response, counts)) break;
  }
  return result;
}

int IMAP::Fetch(int number, const char* items, int progress_total, int progress_start,
                const char* progress_title) {
  CommandText command("FETCH");
  if (!command.Number(number).Verbatim(items).ok()) return Refuse();
  return RunCommand(command.text(), "FETCH", progress_total, progress_start, progress_title);
}

int IMAP::FetchText(int number, const char* items, int progress_total, int progress_start,
                    const char* progress_title) {
  CommandText command("FETCH");
  if (!command.Number(number).Verbatim(items).ok()) return Refuse();
  return RunCommand(command.text(), "FETCH", progress_total, progress_start, progress_title,
                    false);
}

int IMAP::FetchUid(int number, long* uid) {
  *uid = 0;
  const int result = Fetch(number, "UID", 0, 0, nullptr);
  if (result != kImapOk || !Connected) return result;
  for (const ImapResponse& response : responses_) {
    if (!response.IsNumbered("FETCH") || response.values[0].number != static_cast<uint64_t>(number) ||
        response.values.size() < 3) {
      continue;
    }
    const ImapValue* value = PairValue(response.values[2], "UID");
    if (value != nullptr && value->IsNumber()) {
      *uid = CountOf(*value);
      return kImapOk;
    }
  }
  return kImapNo;
}

int IMAP::Noop() {
  const int result = RunCommand("NOOP", "NOOP");
  if (result == kImapOk && Connected) FindExists();
  return result;
}

int IMAP::Expunge() {
  const int result = RunCommand("EXPUNGE", "EXPUNGE");
  if (result != kImapOk || !Connected) return result;
  for (const ImapResponse& response : responses_) {
    if (response.IsNumbered("EXPUNGE") && Exists > 0) --Exists;
  }
  return result;
}

int IMAP::CloseMailbox() { return RunCommand("CLOSE", "CLOSE"); }

int IMAP::Logout() { return RunCommand("LOGOUT", "LOGOUT"); }

int IMAP::Store(int number) {
  CommandText command("STORE");
  if (!command.Number(number).Verbatim("+FLAGS.SILENT (\\Deleted)").ok()) return Refuse();
  return RunCommand(command.text(), "STORE");
}

int IMAP::UidStore(const char* uid) {
  // The identifier comes from the server: only a number may stand where one belongs.
  CommandText command("UID STORE");
  if (!IsDecimalNumber(uid) || !command.Verbatim(uid).Verbatim("+FLAGS.SILENT (\\Deleted)").ok()) {
    return Refuse();
  }
  return RunCommand(command.text(), "UID STORE");
}

int IMAP::Create(const char* mailbox) {
  CommandText command("CREATE");
  if (!command.Quoted(mailbox).ok()) return Refuse();
  return RunCommand(command.text(), "CREATE");
}

int IMAP::DeleteFolder(const char* mailbox) {
  CommandText command("DELETE");
  if (!command.Quoted(mailbox).ok()) return Refuse();
  return RunCommand(command.text(), "DELETE");
}

int IMAP::Rename(const char* old_name, const char* new_name) {
  CommandText command("RENAME");
  if (!command.Quoted(old_name).Quoted(new_name).ok()) return Refuse();
  return RunCommand(command.text(), "RENAME");
}

int IMAP::UidCopy(const char* uid, const char* mailbox) {
  CommandText command("UID COPY");
  if (!IsDecimalNumber(uid) || !command.Verbatim(uid).Quoted(mailbox).ok()) return Refuse();
  return RunCommand(command.text(), "UID COPY");
}

int IMAP::Copy(int number, const char* mailbox) {
  CommandText command("COPY");
  if (!command.Number(number).Quoted(mailbox).ok()) return Refuse();
  return RunCommand(command.text(), "COPY");
}

}  // namespace corvane

namespace corvane {

int IMAP::FetchMessages(long first, long last, const char* items) {
  CommandText command("FETCH");
  char range[48];
  FormatText(range, sizeof range, "%ld:%ld", first, last);
  if (first < 1 || last < first || !command.Verbatim(range).Verbatim(items).ok()) return Refuse();
  return RunCommand(command.text(), "FETCH");
}

int IMAP::StatusOfFolders(const std::vector<std::string>& names, const char* items,
                          std::vector<MailboxCounts>* counts, void (*done)(void*, size_t),
                          void* context) {
  counts->assign(names.size(), MailboxCounts{});
  if (!Connected || names.empty()) return kImapOk;
  SessionLock hold(Semaphore, Socket);
  if (!hold.held()) {
    SetError(Msg(22));
    return kImapConnectionFailed;
  }
  // Few enough commands in flight that neither side's socket buffer fills while the
  // other waits: the server's answers are read before more go out.
  constexpr size_t kWindow = 64;
  std::vector<std::string> tags(names.size());
  size_t sent = 0;
  for (size_t answered = 0; answered < names.size(); ++answered) {
    for (; sent < names.size() && sent < answered + kWindow; ++sent) {
      CommandText command("STATUS");
      if (!command.Quoted(names[sent].c_str()).Verbatim(items).ok()) continue;  // never sent
      if (SendCommand(command.text()) != kImapOk) return kImapConnectionFailed;
      tags[sent] = Tag;
    }
    if (tags[answered].empty()) {
      if (done != nullptr) done(context, answered + 1);
      continue;
    }
    CopyText(Tag, tags[answered].c_str());
    const int result = ReadResponse(true, 0, 0, nullptr);
    if (result == kImapConnectionFailed || result == kImapNoMemory) return result;
    if (result == kImapOk && ReadValues() == kImapOk) {
      for (const ImapResponse& response : responses_) {
        MailboxCounts read;
        std::string name;
        if (!ReadStatusAnswer(response, &read, &name)) continue;
        // An answer naming another folder of the round belongs to that one.
        size_t to = answered;
        if (!name.empty() && name != names[answered]) {
          for (size_t other = answered + 1; other < sent; ++other) {
            if (names[other] == name) {
              to = other;
              break;
            }
          }
        }
        (*counts)[to] = read;
      }
    }
    if (done != nullptr) done(context, answered + 1);
  }
  return kImapOk;
}

}  // namespace corvane
