#pragma once

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/safestack.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace platform {

// libcrypto's signature functions, loaded when the first signature is checked
// instead of with the program, as libcurl is. Only the functions below are
// used: OpenSSL's typed stack helpers are inline wrappers that would bind to
// the linked library, so the untyped OPENSSL_sk_* are called instead.
struct CryptoLibrary {
  decltype(&ERR_clear_error) err_clear_error = nullptr;
  decltype(&BIO_new_mem_buf) bio_new_mem_buf = nullptr;
  decltype(&BIO_free) bio_free = nullptr;
  decltype(&PEM_read_bio_X509) pem_read_bio_x509 = nullptr;
  decltype(&X509_free) x509_free = nullptr;
  decltype(&X509_cmp) x509_cmp = nullptr;
  decltype(&X509_check_issued) x509_check_issued = nullptr;
  decltype(&X509_get0_pubkey) x509_get0_pubkey = nullptr;
  decltype(&X509_verify) x509_verify = nullptr;
  decltype(&d2i_PKCS7) d2i_pkcs7 = nullptr;
  decltype(&PKCS7_free) pkcs7_free = nullptr;
  decltype(&PKCS7_get_signer_info) pkcs7_get_signer_info = nullptr;
  decltype(&PKCS7_get0_signers) pkcs7_get0_signers = nullptr;
  decltype(&PKCS7_verify) pkcs7_verify = nullptr;
  decltype(&OPENSSL_sk_num) stack_count = nullptr;
  decltype(&OPENSSL_sk_value) stack_value = nullptr;
  decltype(&OPENSSL_sk_free) stack_free = nullptr;
  decltype(&EVP_MD_CTX_new) md_ctx_new = nullptr;
  decltype(&EVP_MD_CTX_free) md_ctx_free = nullptr;
  decltype(&EVP_DigestInit_ex) digest_init = nullptr;
  decltype(&EVP_DigestUpdate) digest_update = nullptr;
  decltype(&EVP_DigestFinal_ex) digest_final = nullptr;
  decltype(&EVP_sha1) sha1 = nullptr;
  decltype(&EVP_sha256) sha256 = nullptr;
  decltype(&EVP_sha384) sha384 = nullptr;
  decltype(&EVP_sha512) sha512 = nullptr;

  // Loaded once, by whichever thread asks first. Null when libcrypto cannot be
  // loaded or lacks a function: then no signature can be checked.
  static const CryptoLibrary* Get();
};

}  // namespace platform
