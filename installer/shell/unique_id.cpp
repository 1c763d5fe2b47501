#include "installer/shell/unique_id.h"

#include <algorithm>
#include <mutex>

#include "installer/shell/registry_strings.h"
#include "installer/shell/shell_utils.h"
#include "platform/guid.h"
#include "platform/md5.h"
#include "platform/utf.h"

namespace {

// What this program makes: 32 hexadecimal digits. Anything else in the store
// was put there by someone else, and it travels in every report's header.
bool IsIdentifier(const std::u16string& text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char16_t c) {
           return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
         });
}

// Start-up fills the cache on the UI thread; the lock keeps any other first
// caller from making a second identifier.
std::mutex& CacheLock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}
std::u16string& Cache() {
  static std::u16string* cache = new std::u16string();
  return *cache;
}

}  // namespace

void ForgetUniqueIdForTesting() {
  std::lock_guard<std::mutex> hold(CacheLock());
  Cache().clear();
}

std::u16string GetUniqueId() {
  std::lock_guard<std::mutex> hold(CacheLock());
  std::u16string* cache = &Cache();
  if (!cache->empty()) return *cache;
  std::u16string stored = ReadRegString(kAppInfoKey, u"UniqueId");
  if (IsIdentifier(stored)) {
    *cache = stored;
    return *cache;
  }
  std::string text;
  platform::Guid guid;
  if (platform::CreateGuid(&guid)) text = platform::GuidText(guid);
  if (text.empty()) text = NowMillisText();
  *cache = platform::Utf8ToUtf16(platform::Md5HexUpper(text));
  WriteRegString(kAppInfoKey, u"UniqueId", *cache);  // a failure leaves it for this run only
  return *cache;
}
