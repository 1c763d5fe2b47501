/*
 * Thin helpers over the platform layer: special folder paths, opening an address, and the current
 * system time as text.
 */
#include "installer/shell/shell_utils.h"

#include <cstdint>

#include "platform/clock.h"
#include "platform/utf.h"
#include "platform/shell_open.h"
#include "platform/special_folders.h"

std::u16string GetShellFolderPath(platform::SpecialFolder folder) {
  return platform::Utf8ToUtf16(platform::SpecialFolderPath(folder));
}

bool OpenUrl(const std::u16string& url) {
  // Spaces and every unit below 30, such as tab, CR and LF, are cut from both ends.
  auto trimmed = [](char16_t c) { return c == u' ' || c < 30; };
  size_t begin = 0;
  size_t end = url.size();
  while (begin < end && trimmed(url[begin])) ++begin;
  while (end > begin && trimmed(url[end - 1])) --end;
  // The platform's open already falls back to the plain browser.
  return platform::ShellOpen(platform::Utf16ToUtf8(url.substr(begin, end - begin)));
}

std::string NowMillisText() {
  // Units of 100 ns divided by 10000 give milliseconds.
  return std::to_string(static_cast<uint64_t>(platform::SystemTime100ns()) / 10000);
}
