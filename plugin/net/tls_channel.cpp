/*
 * Wraps an OpenSSL client session around a socket number through a custom BIO whose reads and
 * writes call the platform's non-blocking send and receive. A would-block result sets the BIO's
 * retry flag, so OpenSSL reports WANT_READ or WANT_WRITE, which Judge turns into a Step for the
 * caller to wait on. Open builds the context and session, and Handshake must then finish before
 * Read and Write carry data. Verified and Describe report on the certificate after the handshake.
 */
#include "plugin/net/tls_channel.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>

#include "platform/socket.h"

#include "plugin/shell/text.h"

namespace corvane {

// Owns the session and its context; SSL_free also frees the BIO the session was given.
struct TlsChannel::Parts {
  SSL_CTX* context = nullptr;
  SSL* ssl = nullptr;
  ~Parts() {
    if (ssl != nullptr) SSL_free(ssl);
    if (context != nullptr) SSL_CTX_free(context);
  }
};

namespace {

// OpenSSL's own socket BIO writes with write(), which raises SIGPIPE on a connection
// the peer has closed. This one goes through the platform's sends, which never do.
int SocketOf(BIO* bio) { return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio))); }

// A negative result without the retry flag makes OpenSSL treat the write as a failed system call.
int BioWrite(BIO* bio, const char* bytes, int count) {
  BIO_clear_retry_flags(bio);
  long taken = platform::SendSome(SocketOf(bio), bytes, static_cast<size_t>(count));
  if (taken == platform::kWouldBlock) {
    BIO_set_retry_write(bio);
    return -1;
  }
  return taken < 0 ? -1 : static_cast<int>(taken);
}

int BioRead(BIO* bio, char* buffer, int capacity) {
  BIO_clear_retry_flags(bio);
  // A 0 from the receive passes through, which OpenSSL reads as the end of the stream.
  long got = platform::ReceiveSome(SocketOf(bio), buffer, static_cast<size_t>(capacity));
  if (got == platform::kWouldBlock) {
    BIO_set_retry_read(bio);
    return -1;
  }
  return got < 0 ? -1 : static_cast<int>(got);
}

// Nothing is buffered here, so a flush is done at once; every other control is unsupported.
long BioControl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

int BioCreate(BIO* bio) {
  BIO_set_init(bio, 1);
  return 1;
}

// The socket method, made once and freed when the library is unloaded: the host
// closes the plugin with dlclose, after which a method left behind would be lost.
class SocketMethod {
 public:
  // A fresh type index keeps this method apart from OpenSSL's own BIO types. A failed BIO_meth_new
  // leaves get() null, which Open reports.
  SocketMethod() : method_(BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "corvane socket")) {
    if (method_ != nullptr) {
      BIO_meth_set_write(method_, BioWrite);
      BIO_meth_set_read(method_, BioRead);
      BIO_meth_set_ctrl(method_, BioControl);
      BIO_meth_set_create(method_, BioCreate);
    }
  }
  ~SocketMethod() {
    if (method_ != nullptr) BIO_meth_free(method_);
  }
  SocketMethod(const SocketMethod&) = delete;
  SocketMethod& operator=(const SocketMethod&) = delete;
  BIO_METHOD* get() const { return method_; }

 private:
  BIO_METHOD* method_;
};

BIO_METHOD* NoSignalSocketMethod() {
  // Built on the first call, thread-safely by the language's rule for local statics, and destroyed
  // when the library unloads.
  static const SocketMethod method;
  return method.get();
}

void OpenSslError(char* error, size_t size, const char* what) {
  // Takes the earliest queued error and clears the rest, so later calls do not see them; with an
  // empty queue only `what` is written.
  unsigned long code = ERR_get_error();
  char reason[160] = {};
  if (code != 0) ERR_error_string_n(code, reason, sizeof(reason));
  ERR_clear_error();
  FormatText(error, size, reason[0] != '\0' ? "%s: %s" : "%s", what, reason);
}

bool IsAddress(const char* host) {
  unsigned char scratch[16];
  return inet_pton(AF_INET, host, scratch) == 1 || inet_pton(AF_INET6, host, scratch) == 1;
}

void NameLine(X509_NAME* name, char* out, size_t size) {
  out[0] = '\0';
  if (name == nullptr) return;
  BIO* bio = BIO_new(BIO_s_mem());
  if (bio == nullptr) return;
  // One-line form, with ESC_MSB removed so bytes above 0x7F are printed rather than escaped.
  X509_NAME_print_ex(bio, name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
  char* data = nullptr;
  long length = BIO_get_mem_data(bio, &data);
  // The memory BIO's data has no terminator, so it is copied by length before the BIO frees it.
  if (length > 0) CopyTextN(out, size, data, static_cast<size_t>(length));
  BIO_free(bio);
}

void TimeLine(const ASN1_TIME* time, char* out, size_t size) {
  out[0] = '\0';
  if (time == nullptr) return;
  BIO* bio = BIO_new(BIO_s_mem());
  if (bio == nullptr) return;
  ASN1_TIME_print(bio, time);
  char* data = nullptr;
  long length = BIO_get_mem_data(bio, &data);
  if (length > 0) CopyTextN(out, size, data, static_cast<size_t>(length));
  BIO_free(bio);
}

}  // namespace

std::unique_ptr<TlsChannel> TlsChannel::Open(int socket, const TlsSetup& setup, char* error, size_t error_size) {
  // Each early return drops the channel, and Parts then frees whatever context and session were
  // made.
  std::unique_ptr<TlsChannel> channel(new TlsChannel());
  channel->parts_ = std::make_unique<Parts>();
  Parts& parts = *channel->parts_;
  ERR_clear_error();
  parts.context = SSL_CTX_new(TLS_client_method());
  if (parts.context == nullptr) {
    OpenSslError(error, error_size, "TLS");
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(parts.context, TLS1_2_VERSION);
  // Verification runs during the handshake and is judged after it, before any byte of
  // the session is sent: an unverified certificate becomes the user's question.
  SSL_CTX_set_verify(parts.context, SSL_VERIFY_NONE, nullptr);
  SSL_CTX_set_default_verify_paths(parts.context);
  // An extra CA file that cannot be loaded ends Open, with the file name as the subject of the
  // error.
  if (setup.ExtraCaFile[0] != '\0' && SSL_CTX_load_verify_locations(parts.context, setup.ExtraCaFile, nullptr) != 1) {
    OpenSslError(error, error_size, setup.ExtraCaFile);
    return nullptr;
  }
  // Writes may be retried with a moved buffer, and a write of many records ends when
  // all are taken: CVSocket's loops rely on both.
  SSL_CTX_set_mode(parts.context, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_ENABLE_PARTIAL_WRITE);
  parts.ssl = SSL_new(parts.context);
  BIO* bio = NoSignalSocketMethod() != nullptr ? BIO_new(NoSignalSocketMethod()) : nullptr;
  if (parts.ssl == nullptr || bio == nullptr) {
    if (bio != nullptr) BIO_free(bio);
    OpenSslError(error, error_size, "TLS");
    return nullptr;
  }
  BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(socket)));
  SSL_set_bio(parts.ssl, bio, bio);  // the session owns it now
  const char* host = setup.HostName;
  if (host[0] != '\0') {
    // An address literal is checked against the certificate's IP entries and gets no SNI, which
    // carries only names. An empty host gets no name check, so Verified judges only the chain.
    if (IsAddress(host)) {
      X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(parts.ssl), host);
    } else {
      SSL_set_tlsext_host_name(parts.ssl, host);
      SSL_set1_host(parts.ssl, host);
    }
  }
  SSL_set_connect_state(parts.ssl);
  return channel;
}

TlsChannel::~TlsChannel() = default;

TlsChannel::Step TlsChannel::Judge(int result) {
  switch (SSL_get_error(parts_->ssl, result)) {
    case SSL_ERROR_WANT_READ:
      return Step::kWantRead;
    case SSL_ERROR_WANT_WRITE:
      return Step::kWantWrite;
    case SSL_ERROR_ZERO_RETURN:
      return Step::kClosed;
    case SSL_ERROR_SYSCALL:
      if (ERR_peek_error() == 0) {
        // The peer closed the connection without close_notify.
        CopyText(error_, "the server closed the connection");
        return Step::kClosed;
      }
      [[fallthrough]];
    default:
      OpenSslError(error_, sizeof(error_), "TLS");
      return Step::kFailed;
  }
}

TlsChannel::Step TlsChannel::Handshake() {
  // The queue is cleared first so that SSL_get_error in Judge sees only this call's errors.
  ERR_clear_error();
  int result = SSL_do_handshake(parts_->ssl);
  if (result == 1) return Step::kDone;
  Step step = Judge(result);
  // A handshake cannot end in an orderly close.
  return step == Step::kClosed ? Step::kFailed : step;
}

TlsChannel::Step TlsChannel::Read(char* buffer, int capacity, int* count) {
  ERR_clear_error();
  size_t got = 0;
  if (SSL_read_ex(parts_->ssl, buffer, static_cast<size_t>(capacity), &got) == 1) {
    *count = static_cast<int>(got);
    return Step::kDone;
  }
  *count = 0;
  // The _ex calls give 0 on failure, so Judge is passed that value.
  return Judge(0);
}

TlsChannel::Step TlsChannel::Write(const char* bytes, int count, int* taken) {
  ERR_clear_error();
  size_t put = 0;
  // With partial writes enabled, *taken may be less than count after a kDone.
  if (SSL_write_ex(parts_->ssl, bytes, static_cast<size_t>(count), &put) == 1) {
    *taken = static_cast<int>(put);
    return Step::kDone;
  }
  *taken = 0;
  return Judge(0);
}

// Bytes of a record already decrypted do not make the socket readable, so a caller checks this
// before waiting.
bool TlsChannel::HasPending() const { return SSL_pending(parts_->ssl) > 0; }

void TlsChannel::SayGoodbye() {
  ERR_clear_error();
  // One call sends close_notify; errors it raises are cleared so no later step reports them.
  SSL_shutdown(parts_->ssl);
  ERR_clear_error();
}

// SSL_set1_host made the name part of verification, so a name mismatch also fails here.
bool TlsChannel::Verified() const { return SSL_get_verify_result(parts_->ssl) == X509_V_OK; }

bool TlsChannel::Describe(CertificateFacts* facts) const {
  std::memset(facts, 0, sizeof(*facts));
  X509* certificate = SSL_get1_peer_certificate(parts_->ssl);
  if (certificate == nullptr) return false;
  NameLine(X509_get_subject_name(certificate), facts->Subject, sizeof(facts->Subject));
  NameLine(X509_get_issuer_name(certificate), facts->Issuer, sizeof(facts->Issuer));
  TimeLine(X509_get0_notBefore(certificate), facts->NotBefore, sizeof(facts->NotBefore));
  TimeLine(X509_get0_notAfter(certificate), facts->NotAfter, sizeof(facts->NotAfter));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(certificate, EVP_sha256(), digest, &length) == 1) {
    size_t at = 0;
    // Each byte needs three characters plus the terminator, and the first has no colon, so a
    // SHA-256 digest gives 32 pairs in 95 characters.
    for (unsigned int i = 0; i < length && at + 3 < sizeof(facts->Fingerprint); ++i) {
      at += FormatText(facts->Fingerprint + at, sizeof(facts->Fingerprint) - at, i == 0 ? "%02X" : ":%02X", digest[i]);
    }
  }
  // Filled from the verify result even when it is X509_V_OK.
  CopyText(facts->Problem, X509_verify_cert_error_string(SSL_get_verify_result(parts_->ssl)));
  X509_free(certificate);
  return true;
}

const char* TlsChannel::Version() const { return SSL_get_version(parts_->ssl); }

const char* TlsChannel::Cipher() const { return SSL_get_cipher_name(parts_->ssl); }

}  // namespace corvane
