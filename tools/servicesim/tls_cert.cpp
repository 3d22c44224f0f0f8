/*
 * Builds a self-signed certificate in memory with a fresh key, then exports the certificate alone
 * as PEM text. The key and certificate go into the caller's TestCertificate as soon as they are
 * created, so its destructor releases them even when a later step fails. Names, dates and
 * extensions must all be in place before signing, because the signature covers them.
 */
#include "tls_cert.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

namespace jiema::sim {
namespace {

bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is passed as both issuer and subject, since it signs itself.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext == nullptr)
    return false;
  const bool ok = X509_add_ext(cert, ext, -1) == 1;
  // X509_add_ext stores a copy, so this one is freed whether or not adding worked.
  X509_EXTENSION_free(ext);
  return ok;
}

}  // namespace

TestCertificate::~TestCertificate() {
  X509_free(cert);
  EVP_PKEY_free(key);
}

bool MakeTestCertificate(TestCertificate& out, std::string& error) {
  out.key = EVP_EC_gen("P-256");
  out.cert = X509_new();
  if (out.key == nullptr || out.cert == nullptr) {
    error = "cannot generate the test key";
    return false;
  }
  X509* c = out.cert;
  unsigned char serial[8];
  RAND_bytes(serial, sizeof serial);
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(c));
  BN_free(bn);
  // Versions count from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(c, 2);
  X509_gmtime_adj(X509_getm_notBefore(c), -3600);
  X509_gmtime_adj(X509_getm_notAfter(c), 30L * 24 * 3600);
  X509_set_pubkey(c, out.key);
  // This points into the certificate itself, so the entries added below change its subject
  // directly.
  X509_NAME* name = X509_get_subject_name(c);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("jiema-servicesim"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                             -1, -1, 0);
  // Copies the subject, so it has to follow the entries above.
  X509_set_issuer_name(c, name);
  const bool extOk = AddExtension(c, NID_basic_constraints, "critical,CA:TRUE") &&
                     AddExtension(c, NID_key_usage, "critical,digitalSignature,keyCertSign") &&
                     AddExtension(c, NID_ext_key_usage, "serverAuth") &&
                     AddExtension(c, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
  if (!extOk || X509_sign(c, out.key, EVP_sha256()) == 0) {
    error = "cannot sign the test certificate";
    return false;
  }
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, c);
  char* data = nullptr;
  const long len = BIO_get_mem_data(bio, &data);
  // `data` points into the BIO's own buffer and must be copied before BIO_free.
  out.pem.assign(data, static_cast<std::size_t>(len));
  BIO_free(bio);
  return true;
}

}  // namespace jiema::sim
