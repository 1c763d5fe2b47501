#include "installer/shell/registry_strings.h"

#include "installer/shell/registry_write_retry.h"
#include "platform/diagnostics_log.h"
#include "platform/registry_key.h"
#include "platform/posix/registry_store.h"
#include "platform/utf.h"

namespace {

// The read buffer holds 520 bytes: 259 UTF-16 units and the terminating zero.
constexpr size_t kReadBufferUnits = 260;

// Each call is one transaction on the user's store: a write creates the key and
// sets the value with one commit to disk, not two.
platform::RegistryStore UserStore() {
  return platform::RegistryStore(platform::RegistryHiveFile(platform::RegistryHive::kCurrentUser));
}

}  // namespace

std::u16string ReadRegString(const std::u16string& key_path, const std::u16string& name) {
  std::string value;
  const platform::RegStatus status =
      UserStore().ReadString(platform::Utf16ToUtf8(key_path), platform::Utf16ToUtf8(name), &value);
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
  const platform::RegStatus status = UserStore().WriteString(
      platform::Utf16ToUtf8(key_path), platform::Utf16ToUtf8(name), platform::Utf16ToUtf8(text), true);
  if (status == platform::RegStatus::kBusy) RetryRegistryWriteLater(key_path, name, text);
  return status == platform::RegStatus::kOk ? 0 : 1;
}
