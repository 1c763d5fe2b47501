#include "installer/shell/unique_id.h"

#include <mutex>

#include "installer/shell/registry_strings.h"
#include "installer/shell/shell_utils.h"
#include "platform/guid.h"
#include "platform/md5.h"
#include "platform/utf.h"

std::u16string GetUniqueId() {
  // Start-up fills the cache on the UI thread; the lock keeps any other first
  // caller from making a second identifier.
  static std::mutex lock;
  static std::u16string* cache = new std::u16string();
  std::lock_guard<std::mutex> hold(lock);
  if (!cache->empty()) return *cache;
  std::u16string stored = ReadRegString(kAppInfoKey, u"UniqueId");
  if (!stored.empty()) {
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
