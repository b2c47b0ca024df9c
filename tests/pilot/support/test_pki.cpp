#include "test_pki.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace morvast_test::pilot {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

Key make_key() {
  Key key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key generation");
  return key;
}

void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

struct Validity {
  long from_seconds;
  long to_seconds;
};

// Signs a certificate for `subject_key`; a null issuer makes it self-signed.
Cert make_cert(EVP_PKEY* subject_key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key,
               const char* alt_names, Validity validity, long serial) {
  Cert cert(X509_new());
  check(cert != nullptr, "certificate");
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), validity.from_seconds);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), validity.to_seconds);
  X509_set_pubkey(cert.get(), subject_key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  X509* signer = issuer != nullptr ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  add_extension(cert.get(), signer, NID_subject_key_identifier, "hash");
  if (alt_names == nullptr) {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    add_extension(cert.get(), signer, NID_authority_key_identifier, "keyid");
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    add_extension(cert.get(), signer, NID_subject_alt_name, alt_names);
  }
  check(X509_sign(cert.get(), issuer_key, EVP_sha256()) > 0, "signing");
  return cert;
}

std::string cert_pem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return pem;
}

std::string key_pem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return pem;
}

constexpr long kDay = 24 * 60 * 60;
constexpr Validity kCurrent{-kDay, 30 * kDay};

Identity issue(X509* ca, EVP_PKEY* ca_key, const char* alt_names, Validity validity, long serial) {
  const Key key = make_key();
  const Cert cert = make_cert(key.get(), "voice host", ca, ca_key, alt_names, validity, serial);
  return {cert_pem(cert.get()), key_pem(key.get())};
}

TestPki make_pki() {
  const Key ca_key = make_key();
  const Cert ca =
      make_cert(ca_key.get(), "test voice authority", nullptr, ca_key.get(), nullptr, kCurrent, 1);
  const Key other_ca_key = make_key();
  const Cert other_ca = make_cert(other_ca_key.get(), "test voice authority", nullptr,
                                  other_ca_key.get(), nullptr, kCurrent, 1);
  TestPki pki;
  pki.ca_pem = cert_pem(ca.get());
  pki.host = issue(ca.get(), ca_key.get(), "IP:127.0.0.1", kCurrent, 2);
  pki.foreign_host = issue(other_ca.get(), other_ca_key.get(), "IP:127.0.0.1", kCurrent, 2);
  pki.other_address = issue(ca.get(), ca_key.get(), "IP:127.0.0.2", kCurrent, 3);
  pki.expired_host = issue(ca.get(), ca_key.get(), "IP:127.0.0.1", {-3 * kDay, -kDay}, 4);
  pki.named_host = issue(ca.get(), ca_key.get(),
                         (std::string("IP:127.0.0.1,DNS:") + kHostName).c_str(), kCurrent, 5);
  return pki;
}

}  // namespace

const TestPki& test_pki() {
  static const TestPki pki = make_pki();
  return pki;
}

}  // namespace morvast_test::pilot
