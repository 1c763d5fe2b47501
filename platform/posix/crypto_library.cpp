/*
 * Loads libcrypto at most once per process and resolves each function the signature check calls
 * into a CryptoLibrary table. Get() returns that table to every caller, or null when the library
 * or any one symbol is missing. A built table is never freed, so a pointer from Get() stays valid
 * until exit.
 */
#include "platform/posix/crypto_library.h"

#include <mutex>

#include "platform/diagnostics_log.h"
#include "platform/posix/shared_library.h"

namespace platform {

namespace {

// Only this one soname is tried; the library must export every name listed below.
constexpr char kCryptoSoname[] = "libcrypto.so.3";

// Kept for the life of the process: never unloaded.
const CryptoLibrary* Load() {
  void* library = OpenSharedLibrary(kCryptoSoname);
  // Without the library Get() answers null and nothing is logged.
  if (library == nullptr) return nullptr;
  auto* c = new CryptoLibrary();
  // The && chain stops at the first missing symbol and leaves later members unset. The table is
  // then discarded whole, so no caller ever sees a partial one.
  const bool complete = ResolveSymbol(library, "ERR_clear_error", &c->err_clear_error) &&
                        ResolveSymbol(library, "BIO_new_mem_buf", &c->bio_new_mem_buf) &&
                        ResolveSymbol(library, "BIO_free", &c->bio_free) &&
                        ResolveSymbol(library, "PEM_read_bio_X509", &c->pem_read_bio_x509) &&
                        ResolveSymbol(library, "X509_free", &c->x509_free) &&
                        ResolveSymbol(library, "X509_cmp", &c->x509_cmp) &&
                        ResolveSymbol(library, "X509_check_issued", &c->x509_check_issued) &&
                        ResolveSymbol(library, "X509_get0_pubkey", &c->x509_get0_pubkey) &&
                        ResolveSymbol(library, "X509_verify", &c->x509_verify) &&
                        ResolveSymbol(library, "d2i_PKCS7", &c->d2i_pkcs7) &&
                        ResolveSymbol(library, "PKCS7_free", &c->pkcs7_free) &&
                        ResolveSymbol(library, "PKCS7_get_signer_info", &c->pkcs7_get_signer_info) &&
                        ResolveSymbol(library, "PKCS7_get0_signers", &c->pkcs7_get0_signers) &&
                        ResolveSymbol(library, "PKCS7_verify", &c->pkcs7_verify) &&
                        ResolveSymbol(library, "OPENSSL_sk_num", &c->stack_count) &&
                        ResolveSymbol(library, "OPENSSL_sk_value", &c->stack_value) &&
                        ResolveSymbol(library, "OPENSSL_sk_free", &c->stack_free) &&
                        ResolveSymbol(library, "EVP_MD_CTX_new", &c->md_ctx_new) &&
                        ResolveSymbol(library, "EVP_MD_CTX_free", &c->md_ctx_free) &&
                        ResolveSymbol(library, "EVP_DigestInit_ex", &c->digest_init) &&
                        ResolveSymbol(library, "EVP_DigestUpdate", &c->digest_update) &&
                        ResolveSymbol(library, "EVP_DigestFinal_ex", &c->digest_final) &&
                        ResolveSymbol(library, "EVP_sha1", &c->sha1) &&
                        ResolveSymbol(library, "EVP_sha256", &c->sha256) &&
                        ResolveSymbol(library, "EVP_sha384", &c->sha384) &&
                        ResolveSymbol(library, "EVP_sha512", &c->sha512);
  if (!complete) {
    // This runs at most once per process, since Load is only reached through call_once.
    LogDiagnostic("libcrypto lacks a function the signature check uses");
    delete c;
    return nullptr;
  }
  return c;
}

}  // namespace

const CryptoLibrary* CryptoLibrary::Get() {
  static std::once_flag once;
  static const CryptoLibrary* library = nullptr;
  // call_once makes concurrent first callers wait for a single Load. A null result is kept too, so
  // a failed load is never retried.
  std::call_once(once, [] { library = Load(); });
  return library;
}

}  // namespace platform
