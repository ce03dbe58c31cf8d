// The IMAP4 commands and what the session learns from their responses.
#include <climits>
#include <cstring>

#include "plugin/net/imap.h"
#include "plugin/net/imap_arguments.h"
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
    ok_ = ok_ && AppendChar(text_, sizeof text_, ' ') &&
          AppendQuoted(text_, sizeof text_, argument);
    return *this;
  }
  // A mailbox name or LIST pattern given in console text, sent in modified UTF-7.
  // A line break is refused as in any argument, not encoded into the name.
  CommandText& Mailbox(const char* name) {
    if (std::strpbrk(name, "\r\n") != nullptr) {
      ok_ = false;
      return *this;
    }
    return Quoted(EncodeMailboxName(name).c_str());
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

// The lines of a response one after the other, each as text without leading blanks.
class LineWalk {
 public:
  LineWalk(const platform::ByteBuffer& response, int used)
      : response_(response.data()), used_(used), next_(0) {}
  bool Next() {
    ResponseLine line;
    if (!LineAt(response_, used_, next_, &line)) return false;
    CopyLineText(response_, line, text_, sizeof text_);
    next_ = line.start + line.length;
    return true;
  }
  // Token j of the current line; the empty text when there is none.
  const char* Token(int j) {
    if (!TakeToken(text_, j, token_, sizeof token_)) token_[0] = '\0';
    return token_;
  }

 private:
  const char* response_;
  int64_t used_;
  int64_t next_;
  char text_[kImapTextSize];
  char token_[kImapTextSize];
};

// "* n WORD" with WORD in any case: gives n (cut to INT_MAX), or -1.
long UntaggedNumber(LineWalk& walk, const char* word) {
  if (strcmp(walk.Token(0), "*") != 0) return -1;
  char upper[kImapTextSize];
  CopyText(upper, walk.Token(2));
  UpperAscii(upper);
  if (strcmp(upper, word) != 0) return -1;
  const char* digits = walk.Token(1);
  if (!IsDecimalNumber(digits)) return -1;
  long value = 0;
  for (; *digits != '\0'; ++digits) {
    value = value * 10 + (*digits - '0');
    if (value > INT_MAX) return INT_MAX;
  }
  return value;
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
  LineWalk walk(Response, ResponseUsed);
  while (walk.Next()) {
    if (strcmp(walk.Token(0), "*") != 0 || strcmp(walk.Token(1), "CAPABILITY") != 0) continue;
    for (int j = 2; walk.Token(j)[0] != '\0'; ++j) {
      if (CompareNoCaseN(walk.Token(j), "IMAP4", 5) == 0) return kImapOk;
    }
  }
  SetError(Msg(153));
  return kImapNotImap4;
}

int IMAP::List(const char* reference, const char* pattern) {
  CommandText command("LIST");
  if (std::strpbrk(reference, "\r\n") != nullptr || std::strpbrk(pattern, "\r\n") != nullptr ||
      !command.Verbatim(EncodeMailboxName(reference).c_str()).Verbatim(EncodeMailboxName(pattern).c_str()).ok()) {
    return Refuse();
  }
  return RunCommand(command.text(), "LIST");
}

bool IMAP::FindExists() {
  LineWalk walk(Response, ResponseUsed);
  while (walk.Next()) {
    const long exists = UntaggedNumber(walk, "EXISTS");
    if (exists >= 0) {
      Exists = static_cast<int>(exists);
      return true;
    }
  }
  return false;
}

int IMAP::Select(const char* mailbox) {
  CommandText command("SELECT");
  if (!command.Mailbox(mailbox).ok()) return Refuse();
  const int result = RunCommand(command.text(), "SELECT");
  if (result == kImapOk && Connected) {
    Exists = 0;
    FindExists();
  }
  return result;
}

int IMAP::Status(const char* mailbox, const char* items) {
  CommandText command("STATUS");
  if (!command.Mailbox(mailbox).Verbatim(items).ok()) return Refuse();
  return RunCommand(command.text(), "STATUS");
}

int IMAP::Fetch(int number, const char* items, int progress_total, int progress_start,
                const char* progress_title) {
  CommandText command("FETCH");
  if (!command.Number(number).Verbatim(items).ok()) return Refuse();
  return RunCommand(command.text(), "FETCH", progress_total, progress_start, progress_title);
}

int IMAP::Noop() {
  const int result = RunCommand("NOOP", "NOOP");
  if (result == kImapOk && Connected) FindExists();
  return result;
}

int IMAP::Expunge() {
  const int result = RunCommand("EXPUNGE", "EXPUNGE");
  if (result != kImapOk || !Connected) return result;
  LineWalk walk(Response, ResponseUsed);
  while (walk.Next()) {
    if (UntaggedNumber(walk, "EXPUNGE") >= 0 && Exists > 0) --Exists;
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
  if (!command.Mailbox(mailbox).ok()) return Refuse();
  return RunCommand(command.text(), "CREATE");
}

int IMAP::DeleteFolder(const char* mailbox) {
  CommandText command("DELETE");
  if (!command.Mailbox(mailbox).ok()) return Refuse();
  return RunCommand(command.text(), "DELETE");
}

int IMAP::Rename(const char* old_name, const char* new_name) {
  CommandText command("RENAME");
  if (!command.Mailbox(old_name).Mailbox(new_name).ok()) return Refuse();
  return RunCommand(command.text(), "RENAME");
}

int IMAP::UidCopy(const char* uid, const char* mailbox) {
  CommandText command("UID COPY");
  if (!IsDecimalNumber(uid) || !command.Verbatim(uid).Mailbox(mailbox).ok()) return Refuse();
  return RunCommand(command.text(), "UID COPY");
}

int IMAP::Copy(int number, const char* mailbox) {
  CommandText command("COPY");
  if (!command.Number(number).Mailbox(mailbox).ok()) return Refuse();
  return RunCommand(command.text(), "COPY");
}

}  // namespace corvane
