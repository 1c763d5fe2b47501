/*
 * Fills a Guid field by field from CoCreateGuid, returning false and leaving guid untouched on
 * failure.
 */
#include "platform/guid.h"

#include <objbase.h>

#include <cstring>

namespace platform {

bool CreateGuid(Guid* guid) {
  GUID made;
  if (FAILED(CoCreateGuid(&made))) return false;
  guid->data1 = made.Data1;
  guid->data2 = made.Data2;
  guid->data3 = made.Data3;
  std::memcpy(guid->data4.data(), made.Data4, sizeof(made.Data4));
  return true;
}

}  // namespace platform
