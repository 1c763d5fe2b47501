/*
 * Makes a random version 4 GUID from sixteen bytes of /dev/urandom.
 */
#include "platform/guid.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

bool CreateGuid(Guid* guid) {
  uint8_t bytes[16];
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t got = 0;
  while (got < sizeof(bytes)) {
    ssize_t n = read(fd, bytes + got, sizeof(bytes) - got);
    // A read interrupted by a signal is retried. End of file or any other error stops the loop.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  // On a short read, *guid is left untouched and false is returned.
  if (got != sizeof(bytes)) return false;
  Guid g;
  // Bytes go into the fields in the machine's own byte order.
  std::memcpy(&g.data1, bytes, 4);
  std::memcpy(&g.data2, bytes + 4, 2);
  std::memcpy(&g.data3, bytes + 6, 2);
  std::memcpy(g.data4.data(), bytes + 8, 8);
  g.data3 = static_cast<uint16_t>((g.data3 & 0x0FFF) | 0x4000);     // version 4: random
  g.data4[0] = static_cast<uint8_t>((g.data4[0] & 0x3F) | 0x80);    // RFC 4122 variant
  *guid = g;
  return true;
}

}  // namespace platform
