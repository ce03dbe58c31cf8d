// An account's connection security, made ready before a session connects: TLS mode,
// host name, extra CA file, the fingerprint accepted for good, the certificate question
// (a box with Reject, Accept once and Accept always), and the user's consent before a
// password goes to another machine in clear text.
#pragma once

#include "plugin/config/mailbox_account.h"
#include "plugin/net/tls_setup.h"

namespace corvane {

enum class AccountServer { kIncoming, kSmtp };

// Fills `setup` for that server of the account. With no encryption chosen, a password
// about to go to a host other than this machine first needs the user's consent, asked
// once per account and server and remembered in the account's key. False when the user
// withheld it: nothing may be sent.
bool PrepareConnection(TlsSetup* setup, MailboxAccount* account, AccountServer server);

// True for a name or address of this machine (127.0.0.0/8, "localhost").
bool IsLoopbackHost(const char* host);

// The certificate box for a certificate that did not verify. "Always" stores its
// fingerprint with the account (`Certificate` or `SMTPCertificate`); the context is
// the account. Esc rejects.
CertificateAnswer AskIncomingCertificate(void* account, const CertificateFacts& facts);
CertificateAnswer AskSmtpCertificate(void* account, const CertificateFacts& facts);

}  // namespace corvane
