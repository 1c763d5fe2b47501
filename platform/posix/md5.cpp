/*
 * Computes the sixteen-byte MD5 digest of a byte string with OpenSSL's one-shot EVP_Digest.
 */
#include "platform/md5.h"

#include <openssl/evp.h>

namespace platform {

std::array<uint8_t, 16> Md5Digest(std::string_view bytes) {
  std::array<uint8_t, 16> digest{};
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr);
  return digest;
}


}  // namespace platform
