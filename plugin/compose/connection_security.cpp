/*
 * Prepares an account's TLS settings for either its SMTP or its incoming server and supplies the
 * dialogs that go with them. PrepareConnection picks that server's fields, copies the host, CA
 * file and stored fingerprint into the TlsSetup, and installs AskSmtpCertificate or
 * AskIncomingCertificate with the account as context. Both go through Ask, which on "Accept
 * always" writes the fingerprint to the account and its settings key. Without encryption,
 * ConsentToClearText asks before a password leaves the machine, and it remembers a yes in the same
 * two places.
 */
#include "plugin/compose/connection_security.h"

#include <cstring>

#include "api/plugin_api.h"
#include "platform/socket.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/message_format.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/settings_store.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

const char* ServerName(const MailboxAccount& account, AccountServer server) {
  return server == AccountServer::kSmtp ? account.SMTPserver : account.POPserver;
}

CertificateAnswer Ask(MailboxAccount* account, AccountServer server, const CertificateFacts& facts) {
  // With no host message function there is no way to ask, so the certificate is rejected.
  if (Startup.Message == nullptr) return CertificateAnswer::kReject;
  char problem[300];
  char subject[300];
  char issuer[300];
  char validity[120];
  char fingerprint[120];
  FormatMsg(problem, sizeof problem, 363, "The certificate of %s could not be verified: %s", ServerName(*account, server),
            facts.Problem);
  FormatMsg(subject, sizeof subject, 364, "Subject: %s", facts.Subject);
  FormatMsg(issuer, sizeof issuer, 365, "Issuer: %s", facts.Issuer);
  FormatMsg(validity, sizeof validity, 366, "Valid from %s to %s", facts.NotBefore, facts.NotAfter);
  FormatMsg(fingerprint, sizeof fingerprint, 367, "SHA-256: %s", facts.Fingerprint);
  const char* items[] = {Msg(362), problem, subject, issuer, validity, fingerprint, Msg(368), Msg(369), Msg(370)};
  // The last three of the nine items are the buttons, numbered from 0; any answer other than 1 or
  // 2 rejects.
  const int answer = Startup.Message(Startup.ModuleNumber, FMSG_WARNING | FMSG_LEFTALIGN, "Certificate", items, 9, 3);
  if (answer == 1) return CertificateAnswer::kAcceptOnce;
  if (answer != 2) return CertificateAnswer::kReject;
  const bool smtp = server == AccountServer::kSmtp;
  char* stored = smtp ? account->SMTPCertificate : account->Certificate;
  // The fingerprint is kept both in memory and in the key, so the next PrepareConnection copies it
  // into AcceptedFingerprint.
  CopyText(stored, kFingerprintSize, facts.Fingerprint);
  WriteString(HKEY_CURRENT_USER_ROOT, MailboxesPath, account->MailboxName, smtp ? "SMTPCertificate" : "Certificate",
              stored);
  return CertificateAnswer::kAcceptAlways;
}

bool ConsentToClearText(MailboxAccount* account, AccountServer server) {
  const bool smtp = server == AccountServer::kSmtp;
  // A reference, so a yes below also sets the account's field in memory, and the question is not
  // asked again this session.
  uint32_t& allowed = smtp ? account->SMTPClearTextAllowed : account->ClearTextAllowed;
  if (allowed != 0) return true;
  if (Startup.Message == nullptr) return false;
  char line[300];
  FormatMsg(line, sizeof line, 372, "The account \"%s\" sends its password to %s without encryption.",
            account->MailboxName, ServerName(*account, server));
  const char* items[] = {Msg(371), line, Msg(373), Msg(374), Msg(12)};
  // Only the first of the two buttons (answer 0) consents; the other one, or a cancel, refuses.
  if (Startup.Message(Startup.ModuleNumber, FMSG_WARNING, "Security", items, 5, 2) != 0) return false;
  allowed = 1;
  WriteInt(HKEY_CURRENT_USER_ROOT, MailboxesPath, account->MailboxName,
           smtp ? "SMTPClearTextAllowed" : "ClearTextAllowed", 1);
  return true;
}

}  // namespace

bool IsLoopbackHost(const char* host) {
  if (CompareNoCase(host, "localhost") == 0) return true;
  const uint32_t address = platform::ResolveIPv4(host);
  // A name that does not resolve is not treated as loopback.
  if (address == platform::kAddressNone) return false;
  // Network byte order: the first byte in memory is the first of the dotted four.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&address);
  return bytes[0] == 127;
}

bool PrepareConnection(TlsSetup* setup, MailboxAccount* account, AccountServer server) {
  const bool smtp = server == AccountServer::kSmtp;
  const uint32_t security = smtp ? account->SMTPSecurity : account->Security;
  setup->Mode = security == kAccountSecurityTls        ? kSecurityTls
                : security == kAccountSecurityStartTls ? kSecurityStartTls
                                                       : kSecurityNone;
  CopyText(setup->HostName, ServerName(*account, server));
  CopyText(setup->ExtraCaFile, CAFile);
  CopyText(setup->AcceptedFingerprint, smtp ? account->SMTPCertificate : account->Certificate);
  setup->Ask = smtp ? AskSmtpCertificate : AskIncomingCertificate;
  setup->AskContext = account;
  // With TLS or STARTTLS the password travels encrypted, so no consent is needed.
  if (setup->Mode != kSecurityNone) return true;
  const char* password = smtp ? account->SMTPPassword : account->SessionPassword;
  // An incoming server always receives a password; an SMTP server receives one only when UseAuth
  // is set.
  const bool sends_password = smtp ? account->UseAuth != 0 : true;
  if (!sends_password || password[0] == '\0' || IsLoopbackHost(ServerName(*account, server))) return true;
  return ConsentToClearText(account, server);
}

CertificateAnswer AskIncomingCertificate(void* account, const CertificateFacts& facts) {
  return Ask(static_cast<MailboxAccount*>(account), AccountServer::kIncoming, facts);
}

CertificateAnswer AskSmtpCertificate(void* account, const CertificateFacts& facts) {
  return Ask(static_cast<MailboxAccount*>(account), AccountServer::kSmtp, facts);
}

}  // namespace corvane
