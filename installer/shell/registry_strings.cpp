#include "installer/shell/registry_strings.h"

#include "installer/shell/registry_write_retry.h"
#include "platform/diagnostics_log.h"
#include "platform/registry_key.h"
#include "platform/utf.h"

namespace {

// The read buffer holds 520 bytes: 259 UTF-16 units and the terminating zero.
constexpr size_t kReadBufferUnits = 260;

}  // namespace

std::u16string ReadRegString(const std::u16string& key_path, const std::u16string& name) {
  platform::RegStatus open_status = platform::RegStatus::kOk;
  const platform::RegistryKey key = platform::RegistryKey::Open(
      platform::RegistryHive::kCurrentUser, platform::Utf16ToUtf8(key_path), &open_status);
  std::string value;
  const platform::RegStatus status =
      key.IsValid() ? key.ReadString(platform::Utf16ToUtf8(name), &value) : open_status;
  if (status == platform::RegStatus::kBusy) {
    platform::LogDiagnostic("registry: store locked, not read: ", platform::Utf16ToUtf8(name));
  }
  if (status != platform::RegStatus::kOk) return {};
  std::u16string text = platform::Utf8ToUtf16(value);
  if (text.size() >= kReadBufferUnits) return {};
  // The value is read as a zero-terminated text.
  return text.substr(0, text.find(u'\0'));
}

int WriteRegString(const std::u16string& key_path, const std::u16string& name,
                   const std::u16string& text) {
  // One write: the key is created together with the value, not in a step before it.
  const platform::RegStatus status =
      platform::WriteRegistryString(platform::RegistryHive::kCurrentUser, platform::Utf16ToUtf8(key_path),
                                    platform::Utf16ToUtf8(name), platform::Utf16ToUtf8(text));
  if (status == platform::RegStatus::kBusy) RetryRegistryWriteLater(key_path, name, text);
  return status == platform::RegStatus::kOk ? 0 : 1;
}
