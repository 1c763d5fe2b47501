/*
 * Chooses the process name to match running product copies against: LUMORA_PRODUCT_PROCESS when it
 * holds one plain file name, otherwise the built-in executable name.
 */
#include "installer/product_process_name.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "installer/product_names.h"

namespace {

// A single file name: what the process list is matched against.
bool IsPlainFileName(std::string_view name) {
  constexpr size_t kMaxFileName = 255;
  if (name.empty() || name.size() > kMaxFileName || name == "." || name == "..") return false;
  // Bytes from 0x80 up pass, so UTF-8 names are kept; a value such as "a/b.exe" fails here and the
  // built-in name is used instead.
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace

std::string ProductProcessName() {
  const char* value = std::getenv("LUMORA_PRODUCT_PROCESS");
  if (value && IsPlainFileName(value)) return value;
  return kProductExecutable;
}
