// What a connection's TLS needs from the account and the user: the mode, the name the
// certificate must carry, an extra CA file, the fingerprint the user accepted for good,
// and the question to put when a certificate cannot be verified. The question is a
// function passed in, so the socket layer never shows anything itself.
#pragma once

#include <cstddef>

namespace corvane {

// An account's Security value, for incoming mail and for SMTP alike.
inline constexpr int kSecurityNone = 0;      // clear text
inline constexpr int kSecurityTls = 1;       // TLS from the first byte (POP3S, IMAPS, SMTPS)
inline constexpr int kSecurityStartTls = 2;  // clear greeting, then STLS / STARTTLS

// A certificate that did not verify, as the user is shown it.
struct CertificateFacts {
  char Subject[256];
  char Issuer[256];
  char NotBefore[40];
  char NotAfter[40];
  char Fingerprint[96];  // SHA-256, upper-case hex pairs joined by ':'
  char Problem[160];     // why it failed, in OpenSSL's words
};

enum class CertificateAnswer { kReject, kAcceptOnce, kAcceptAlways };

// Put on the host's thread while the handshake is finished and nothing was sent yet.
// kAcceptAlways leaves storing the fingerprint to the function (it knows the account).
using CertificateQuestion = CertificateAnswer (*)(void* context, const CertificateFacts& facts);

struct TlsSetup {
  int Mode = kSecurityNone;
  char HostName[256] = {};          // checked against the certificate and sent as SNI
  char ExtraCaFile[512] = {};       // PEM, trusted beside the system's CA store; empty for none
  char AcceptedFingerprint[96] = {};  // a certificate with this fingerprint needs no question
  CertificateQuestion Ask = nullptr;  // none: an unverified certificate is refused
  void* AskContext = nullptr;
};

}  // namespace corvane
