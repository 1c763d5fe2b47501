#include "platform/system_error_text.h"

#include <cstring>

namespace platform {

std::string SystemErrorText(int32_t code) {
  if (code < 0) return {};
  char buffer[256];
  // The GNU strerror_r returns the text, which may not be in the buffer.
  const char* text = strerror_r(code, buffer, sizeof(buffer));
  if (text == nullptr || std::strncmp(text, "Unknown error", 13) == 0) return {};
  std::string result;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '\r' && *p != '\n') result += *p;
  }
  return result;
}

}  // namespace platform
