#include "reporting/machine_identity.h"

#include <algorithm>

#include "platform/utf.h"
#include "platform/md5.h"
#include "platform/system_info.h"

std::u16string Md5Hex(const std::u16string& text) {
  return platform::Utf8ToUtf16(platform::Md5HexUpper(platform::Utf16ToUtf8(text)));
}

std::u16string GetOsName() {
  // The description travels inside the cookie text, where ";" would end the value.
  std::string name = platform::OperatingSystemDescription();
  std::replace(name.begin(), name.end(), ';', ',');
  return platform::Utf8ToUtf16(name);
}

std::u16string BitnessWord() { return platform::Utf8ToUtf16(platform::BitnessWord()); }
