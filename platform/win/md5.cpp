/*
 * Computes the MD5 digest of a byte string with the CryptoAPI; when the provider or the hash
 * cannot be made, or any chunk fails, sixteen zero bytes come back.
 */
#include "platform/md5.h"

#include <windows.h>
#include <wincrypt.h>

#include <algorithm>

namespace platform {

std::array<uint8_t, 16> Md5Digest(std::string_view bytes) {
  std::array<uint8_t, 16> digest{};
  HCRYPTPROV provider = 0;
  // The verify context needs no key container, and the silent flag keeps any prompt from
  // appearing.
  if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL,
                            CRYPT_VERIFYCONTEXT | CRYPT_SILENT)) {
    return digest;
  }
  HCRYPTHASH hash = 0;
  if (CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
    // CryptHashData takes at most a DWORD of bytes per call.
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
      // Chunks of at most 2^30 bytes, so 3 GiB is hashed in three calls.
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
      ok = CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data() + done), chunk, 0) != 0;
      done += chunk;
    }
    DWORD size = static_cast<DWORD>(digest.size());
    if (ok) CryptGetHashParam(hash, HP_HASHVAL, digest.data(), &size, 0);
    CryptDestroyHash(hash);
  }
  CryptReleaseContext(provider, 0);
  return digest;
}

}  // namespace platform
