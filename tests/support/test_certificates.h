// Certificates for the TLS tests and the demo, made at run time with the openssl
// program in a folder of their own (no key is ever kept in the tree): a test CA, a
// server certificate it signed for localhost and 127.0.0.1, one it signed for another
// host name, an expired one, and two unrelated self-signed ones for localhost.
#pragma once

#include <string>

namespace corvane_test {

struct CertificatePair {
  std::string certificate;  // PEM file
  std::string key;          // PEM file
};

class TestCertificates {
 public:
  TestCertificates();
  ~TestCertificates();  // removes the folder
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  // Makes them all; false with the openssl output in error().
  bool Make();

  std::string ca() const { return folder_ + "/ca.pem"; }
  CertificatePair server() const { return Pair("server"); }
  CertificatePair wrong_host() const { return Pair("wronghost"); }
  CertificatePair expired() const { return Pair("expired"); }
  CertificatePair self_signed() const { return Pair("self"); }
  CertificatePair other_self_signed() const { return Pair("self2"); }
  const std::string& folder() const { return folder_; }
  const std::string& error() const { return error_; }

 private:
  CertificatePair Pair(const std::string& stem) const { return {folder_ + "/" + stem + ".pem", folder_ + "/" + stem + ".key"}; }
  std::string folder_;
  std::string error_;
};

}  // namespace corvane_test
