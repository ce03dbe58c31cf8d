/*
 * Creates a private temporary folder on construction and removes it, keys included, on
 * destruction. Make writes an embedded shell script into the folder and runs it with /bin/sh,
 * which calls openssl to make a CA and the certificates it signs, one with "-days -1" so that it
 * is already expired, and two self-signed pairs. The path accessors only build file names, so the
 * files exist only after Make returns true.
 */
#include "tests/support/test_certificates.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace corvane_test {

namespace fs = std::filesystem;

namespace {

// EC keys: made in milliseconds, where RSA keys take a noticeable while each.
const char kScript[] = R"(set -e
cd "$1"
key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 -out "$1.key"; }
signed_by_ca() {  # stem, subject name, alt names, days
  key "$1"
  openssl req -new -key "$1.key" -subj "/CN=$2" -out "$1.csr"
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\n' "$3" > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days "$4" -extfile "$1.ext" -out "$1.pem"
}
self_signed() {
  key "$1"
  openssl req -x509 -key "$1.key" -subj "/CN=$2" -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" -days 30 -out "$1.pem"
}
key ca
openssl req -x509 -key ca.key -subj "/CN=Corvane Test CA" -days 30 -out ca.pem
signed_by_ca server localhost "DNS:localhost,IP:127.0.0.1" 30
signed_by_ca wronghost elsewhere.test "DNS:elsewhere.test" 30
signed_by_ca expired localhost "DNS:localhost,IP:127.0.0.1" -1
self_signed self "Corvane self-signed"
self_signed self2 "Corvane self-signed again"
chmod 0644 *.pem *.key
)";

}  // namespace

TestCertificates::TestCertificates() {
  std::string pattern = (fs::temp_directory_path() / "corvane-certs-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, writing through `pattern.data()`, and creates the folder
  // with mode 0700.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Dovecot reads the files as root but its login processes may look too.
  chmod(pattern.c_str(), 0755);
  folder_ = pattern;
}

TestCertificates::~TestCertificates() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(folder_, ignored);
}

bool TestCertificates::Make() {
  const std::string script = folder_ + "/make.sh";
  {
    // The inner scope closes the stream, so the script is flushed to disk before sh reads it.
    std::ofstream out(script);
    out << kScript;
  }
  const std::string log = folder_ + "/make.log";
  // The paths are single-quoted for the shell, and both openssl output streams go to make.log.
  const std::string command = "/bin/sh '" + script + "' '" + folder_ + "' >'" + log + "' 2>&1";
  // Because of `set -e`, any failing openssl step makes the script exit nonzero.
  if (std::system(command.c_str()) == 0) return true;
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  error_ = "openssl could not make the test certificates:\n" + text.str();
  return false;
}

}  // namespace corvane_test
