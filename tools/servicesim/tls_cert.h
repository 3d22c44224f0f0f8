// A self-signed certificate for the HTTPS listener, made at start so that nothing secret is stored.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

namespace jiema::sim {

struct TestCertificate {
  X509* cert = nullptr;
  EVP_PKEY* key = nullptr;
  std::string pem;  // the certificate, for clients that must trust it
  TestCertificate() = default;
  TestCertificate(const TestCertificate&) = delete;
  TestCertificate& operator=(const TestCertificate&) = delete;
  ~TestCertificate();
};

// ECDSA P-256, CN=localhost, subjectAltName localhost and 127.0.0.1, valid from an hour ago for 30 days.
bool MakeTestCertificate(TestCertificate& out, std::string& error);

}  // namespace jiema::sim
