// The IMAP4 commands and what the session learns from their responses.
#include <climits>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "plugin/net/imap.h"
#include "plugin/net/imap_arguments.h"
#include "plugin/net/session_lock.h"
#include "plugin/net/modified_utf7.h"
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
    // Once ok_ is false the && skips every later append, so a chain of calls needs one check of
    // ok() at its end.
    ok_ = ok_ && AppendChar(text_, sizeof text_, ' ') &&
          AppendQuoted(text_, sizeof text_, argument);
    return *this;
  }
  // A mailbox name given in console text, sent as the session writes it on the wire.
  // A line break is refused as in any argument, not encoded into the name.
  CommandText& Mailbox(const IMAP& session, const char* name) {
    if (std::strpbrk(name, "\r\n") != nullptr) {
      ok_ = false;
      return *this;
    }
    return Quoted(session.WireMailboxName(name).c_str());
  }
  CommandText& Verbatim(const char* argument) {
    ok_ = ok_ && AppendChar(text_, sizeof text_, ' ') &&
          AppendVerbatim(text_, sizeof text_, argument);
    return *this;
  }
  CommandText& Number(long number) {
    char digits[24];
    // 24 bytes hold any 64-bit long in decimal with its sign and the zero.
    FormatText(digits, sizeof digits, "%ld", number);
    return Verbatim(digits);
  }
  // A character after the last argument, without a blank before it.
  CommandText& Closing(char c) {
    ok_ = ok_ && AppendChar(text_, sizeof text_, c);
    return *this;
  }
  CommandText& Refused() {
    ok_ = false;
    return *this;
  }
  bool ok() const { return ok_; }
  const char* text() const { return text_; }

 private:
  bool ok_;
  char text_[kImapCommandTextSize];
};

// The reference and pattern of a LIST, written as given (they hold IMAP syntax) but in
// modified UTF-7; a line break in either is refused.
CommandText& ListArguments(const char* reference, const char* pattern, CommandText* command) {
  if (std::strpbrk(reference, "\r\n") != nullptr || std::strpbrk(pattern, "\r\n") != nullptr) {
    return command->Refused();
  }
  // Both go out unquoted, so wildcards and quoting written in the setting reach the server as they
  // are.
  return command->Verbatim(EncodeMailboxName(reference).c_str()).Verbatim(EncodeMailboxName(pattern).c_str());
}

// A number of an answer as a count, cut to INT_MAX.
int CountOf(const ImapValue& value) {
  // Example: a count of 5000000000 becomes 2147483647 rather than wrapping into a negative int.
  return value.number > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(value.number);
}

}  // namespace

int IMAP::Login(const char* user, const char* password) {
  // login_disabled_ comes from capabilities noted earlier in the session; while it is set, LOGIN
  // is never sent.
  if (login_disabled_) return AuthenticatePlain(user, password);
  CommandText command("LOGIN");
  if (!command.Quoted(user).Quoted(password).ok()) return Refuse();
  // No command word is given, so a NO or BAD gives message 152 alone.
  return RunCommand(command.text(), nullptr);
}

int IMAP::Capability() {
  const int result = RunCommand("CAPABILITY", "CAPABILITY");
  // A session that is not connected returns 0 without reading anything, so responses_ would be
  // stale.
  if (result != kImapOk || !Connected) return result;
  bool imap4 = false;
  // Cleared first, so that an announcement from an earlier CAPABILITY does not outlive this
  // answer.
  list_status_ = false;
  for (const ImapResponse& response : responses_) {
    if (!response.IsNamed("CAPABILITY")) continue;
    // values[0] is the CAPABILITY word itself; the capabilities follow it.
    for (size_t j = 1; j < response.values.size(); ++j) {
      const ImapValue& word = response.values[j];
      // Only the first five characters are compared, without regard to case, so IMAP4rev1 and
      // IMAP4rev2 count alike.
      if (word.kind == ImapKind::kAtom && CompareNoCaseN(word.text.c_str(), "IMAP4", 5) == 0) imap4 = true;
      if (word.IsAtom("LIST-STATUS")) list_status_ = true;
    }
  }
  if (imap4) return kImapOk;
  SetError(Msg(153));
  return kImapNotImap4;
}

int IMAP::List(const char* reference, const char* pattern, std::vector<ListedMailbox>* folders) {
  CommandText command("LIST");
  if (!ListArguments(reference, pattern, &command).ok()) return Refuse();
  return RunList(command.text(), folders, nullptr);
}

int IMAP::ListWithCounts(const char* reference, const char* pattern, const char* items,
                         std::vector<ListedMailbox>* folders, std::vector<MailboxCounts>* counts) {
  CommandText command("LIST");
  if (!ListArguments(reference, pattern, &command).Verbatim("RETURN (STATUS").Verbatim(items).Closing(')').ok()) {
    return Refuse();
  }
  return RunList(command.text(), folders, counts);
}

int IMAP::RunList(const char* command, std::vector<ListedMailbox>* folders, std::vector<MailboxCounts>* counts) {
  // Folders are appended after those already in *folders; first marks where this LIST's folders
  // begin, for the rollback and the name matching below.
  const size_t first = folders->size();
  // Not typed: ReadEachValue below reads the answers one at a time, so the listing is never kept
  // as values all at once.
  int result = RunCommand(command, "LIST", 0, 0, nullptr, false);
  // Answers that name no folder just listed, matched by name at the end.
  std::vector<std::pair<std::string, MailboxCounts>> unmatched;
  if (ResponseUsed > 0 && result != kImapNoMemory) {
    // Folders are taken only from a successful LIST on a live connection; otherwise the answers
    // are still read, which can only turn the result into kImapBad.
    const bool taken = result == kImapOk && Connected;
    ListedMailbox listed;
    MailboxCounts read;
    std::string name;
    std::string decoded;
    const int values = ReadEachValue([&](const ImapResponse& response) {
      if (!taken) return;
      if (ReadListAnswer(response, &listed)) {
        // A name that is not valid modified UTF-7 is remembered, so WireMailboxName sends it back
        // exactly as it was listed.
        if (!DecodeMailboxName(listed.name, &decoded)) undecoded_names_.insert(listed.name);
        folders->push_back(std::move(listed));
        // One counts entry per folder keeps counts[i] aligned with folders[i].
        if (counts != nullptr) counts->emplace_back();
      } else if (counts != nullptr && ReadStatusAnswer(response, &read, &name) && !name.empty()) {
        // A server sends a folder's counts right after its LIST answer.
        if (folders->size() > first && folders->back().name == name) {
          counts->back() = std::move(read);
        } else {
          // Counts for a folder other than the one just listed wait to be matched by name once
          // every folder is in.
          unmatched.emplace_back(std::move(name), std::move(read));
        }
      }
    });
    if (values != kImapOk) {
      // An answer that broke a limit: what came before it is not trusted either.
      folders->resize(first);
      unmatched.clear();
      // A broken connection keeps its own result; any other outcome becomes kImapBad.
      if (result != kImapConnectionFailed) result = kImapBad;
    }
  }
  // After a rollback this drops the counts of the removed folders; any folder still lacking counts
  // gets a default MailboxCounts.
  if (counts != nullptr) counts->resize(folders->size());
  if (unmatched.empty()) return result;
  // Counts never found by their order: by the folder's name on the wire.
  std::unordered_map<std::string_view, size_t> by_name;
  // by_name holds views into the names in *folders, which stay unchanged while it is in use; for
  // duplicate names emplace keeps the first.
  by_name.reserve(folders->size() - first);
  for (size_t f = first; f < folders->size(); ++f) by_name.emplace((*folders)[f].name, f);
  for (auto& [folder, read] : unmatched) {
    const auto found = by_name.find(folder);
    // Counts that name no listed folder are dropped.
    if (found != by_name.end()) (*counts)[found->second] = std::move(read);
  }
  return result;
}

bool IMAP::FindExists() {
  for (const ImapResponse& response : responses_) {
    // Only the first EXISTS answer counts; values[0] holds its number.
    if (response.IsNumbered("EXISTS")) {
      Exists = CountOf(response.values[0]);
      return true;
    }
  }
  return false;
}

std::string IMAP::WireMailboxName(const char* mailbox) const {
  // The set is searched for the exact bytes given: a name that was listed raw is sent raw, and any
  // other name is encoded.
  if (!undecoded_names_.empty() && undecoded_names_.count(mailbox) != 0) return mailbox;
  return EncodeMailboxName(mailbox);
}

int IMAP::Select(const char* mailbox) {
  CommandText command("SELECT");
  if (!command.Mailbox(*this, mailbox).ok()) return Refuse();
  const int result = RunCommand(command.text(), "SELECT");
  if (result == kImapOk && Connected) {
    // Cleared first, so an answer without EXISTS does not leave the previous mailbox's count.
    Exists = 0;
    FindExists();
  }
  return result;
}

int IMAP::Status(const char* mailbox, const char* items, MailboxCounts* counts) {
  CommandText command("STATUS");
  if (!command.Mailbox(*this, mailbox).Verbatim(items).ok()) return Refuse();
  *counts = MailboxCounts{};
  const int result = RunCommand(command.text(), "STATUS");
  if (result != kImapOk || !Connected) return result;
  for (const ImapResponse& response : responses_) {
    // The first answer that reads as a STATUS answer is taken; any later one is ignored.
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
    // Only this message's FETCH answer counts, and it needs an item list at values[2] for
    // PairValue to search.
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
  // The command succeeded, but no matching answer held a numeric UID, so *uid stays 0.
  return kImapNo;
}

int IMAP::Noop() {
  const int result = RunCommand("NOOP", "NOOP");
  // Without an EXISTS line, Exists keeps its old value.
  if (result == kImapOk && Connected) FindExists();
  return result;
}

int IMAP::Expunge() {
  const int result = RunCommand("EXPUNGE", "EXPUNGE");
  if (result != kImapOk || !Connected) return result;
  for (const ImapResponse& response : responses_) {
    // Each EXPUNGE line removes one message; Exists never goes below 0.
    if (response.IsNumbered("EXPUNGE") && Exists > 0) --Exists;
  }
  return result;
}

int IMAP::CloseMailbox() { return RunCommand("CLOSE", "CLOSE"); }

int IMAP::Logout() { return RunCommand("LOGOUT", "LOGOUT"); }

int IMAP::Store(int number) {
  CommandText command("STORE");
  // .SILENT asks the server not to answer with the new flags.
  if (!command.Number(number).Verbatim("+FLAGS.SILENT (\\Deleted)").ok()) return Refuse();
  return RunCommand(command.text(), "STORE");
}

int IMAP::UidStore(const char* uid) {
  // The identifier comes from the server: only a number may stand where one belongs.
  CommandText command("UID STORE");
  // IsDecimalNumber also rejects an empty identifier.
  if (!IsDecimalNumber(uid) || !command.Verbatim(uid).Verbatim("+FLAGS.SILENT (\\Deleted)").ok()) {
    return Refuse();
  }
  return RunCommand(command.text(), "UID STORE");
}

int IMAP::Create(const char* mailbox) {
  CommandText command("CREATE");
  if (!command.Mailbox(*this, mailbox).ok()) return Refuse();
  return RunCommand(command.text(), "CREATE");
}

int IMAP::DeleteFolder(const char* mailbox) {
  CommandText command("DELETE");
  if (!command.Mailbox(*this, mailbox).ok()) return Refuse();
  return RunCommand(command.text(), "DELETE");
}

int IMAP::Rename(const char* old_name, const char* new_name) {
  CommandText command("RENAME");
  // Both names are checked and encoded the same way; if either one fails, the whole rename is
  // refused.
  if (!command.Mailbox(*this, old_name).Mailbox(*this, new_name).ok()) return Refuse();
  return RunCommand(command.text(), "RENAME");
}

int IMAP::UidCopy(const char* uid, const char* mailbox) {
  CommandText command("UID COPY");
  if (!IsDecimalNumber(uid) || !command.Verbatim(uid).Mailbox(*this, mailbox).ok()) return Refuse();
  return RunCommand(command.text(), "UID COPY");
}

int IMAP::Copy(int number, const char* mailbox) {
  CommandText command("COPY");
  if (!command.Number(number).Mailbox(*this, mailbox).ok()) return Refuse();
  return RunCommand(command.text(), "COPY");
}

}  // namespace corvane

namespace corvane {

int IMAP::FetchMessages(long first, long last, const char* items) {
  CommandText command("FETCH");
  char range[48];
  FormatText(range, sizeof range, "%ld:%ld", first, last);
  // The range is formatted before the checks; e.g. first 5 and last 3 is refused before anything
  // is sent.
  if (first < 1 || last < first || !command.Verbatim(range).Verbatim(items).ok()) return Refuse();
  return RunCommand(command.text(), "FETCH");
}

int IMAP::StatusOfFolders(const std::vector<std::string>& names, const char* items,
                          std::vector<MailboxCounts>* counts, void (*done)(void*, size_t),
                          void* context) {
  // Every folder starts with default counts, which stay for any folder left unanswered.
  counts->assign(names.size(), MailboxCounts{});
  if (!Connected || names.empty()) return kImapOk;
  // The lock is held for the whole round, so no other command can fall between these.
  SessionLock hold(Semaphore, Socket);
  if (!hold.held()) {
    SetError(Msg(22));
    return kImapConnectionFailed;
  }
  // Few enough commands in flight that neither side's socket buffer fills while the
  // other waits: the server's answers are read before more go out.
  constexpr size_t kWindow = 64;
  // An empty tag marks a STATUS that was never sent because its text could not be made.
  std::vector<std::string> tags(names.size());
  size_t sent = 0;
  for (size_t answered = 0; answered < names.size(); ++answered) {
    // At most kWindow commands stay unanswered: with 100 names, the first pass sends 0 to 63, and
    // each answer read lets one more go, so 64 is sent after answer 0.
    for (; sent < names.size() && sent < answered + kWindow; ++sent) {
      CommandText command("STATUS");
      if (!command.Mailbox(*this, names[sent].c_str()).Verbatim(items).ok()) continue;  // never sent
      // A failed send ends the round; counts not yet read keep their defaults.
      if (SendCommand(command.text()) != kImapOk) return kImapConnectionFailed;
      tags[sent] = Tag;
    }
    if (tags[answered].empty()) {
      if (done != nullptr) done(context, answered + 1);
      continue;
    }
    // ReadResponse reads up to the tagged line of Tag, so Tag is set back to the tag of the answer
    // awaited, not the last one sent.
    CopyText(Tag, tags[answered].c_str());
    const int result = ReadResponse(true, 0, 0, nullptr);
    // Only these two results end the round.
    if (result == kImapConnectionFailed || result == kImapNoMemory) return result;
    if (result == kImapOk && ReadValues() == kImapOk) {
      for (const ImapResponse& response : responses_) {
        MailboxCounts read;
        std::string name;
        if (!ReadStatusAnswer(response, &read, &name)) continue;
        // An answer naming another folder of the round belongs to that one.
        size_t to = answered;
        // Only folders sent after this one are searched, since the earlier ones are already
        // answered; a name matching none of them leaves the counts with this folder.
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
    // done hears of every name in order, whether its STATUS was sent or not.
    if (done != nullptr) done(context, answered + 1);
  }
  // Texts that could not be made and NO answers still give 0.
  return kImapOk;
}

}  // namespace corvane
