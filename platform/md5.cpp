/*
 * Writes the MD5 digest of the bytes as uppercase hex, high nibble of each byte first.
 */
#include "platform/md5.h"

namespace platform {

std::string Md5HexUpper(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t b : Md5Digest(bytes)) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}

}  // namespace platform
