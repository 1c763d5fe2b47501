/*
 * Gives the program's registry keys on Windows, always through the 32-bit view. A RegistryKey
 * holds only its hive, hive name and path. Each method call reopens the key with just the access
 * it needs and closes it on return through KeyHandle, so a key deleted after Open or Create
 * answers kNotFound from later calls. Paths pass through CleanPath before each open, and system
 * error codes become RegStatus through StatusOf. Free functions create keys with their missing
 * parents, delete whole subtrees in the same view, and keep a per-thread lock wait.
 */
#include "platform/registry_key.h"

#include <windows.h>

#include <algorithm>

#include "platform/win/wide_text.h"

namespace platform {

namespace {

// The installer ships as a 32-bit program; a 64-bit build sees the registry as
// that program does (HKLM\Software\... is Software\Wow6432Node\... underneath).
constexpr REGSAM kView = KEY_WOW64_32KEY;
// Key names are at most 255 characters, value names 16383.
constexpr DWORD kMaxKeyName = 256;
constexpr DWORD kMaxValueName = 16384;

// Every hive other than kLocalMachine maps to HKEY_CURRENT_USER.
HKEY Root(RegistryHive hive) {
  return hive == RegistryHive::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// Only the listed system codes get their own status; any other error becomes kStoreFailed.
RegStatus StatusOf(LONG error) {
  switch (error) {
    case ERROR_SUCCESS:
      return RegStatus::kOk;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return RegStatus::kNotFound;
    case ERROR_ACCESS_DENIED:
      return RegStatus::kAccessDenied;
    case ERROR_INVALID_PARAMETER:
    case ERROR_BAD_PATHNAME:
      return RegStatus::kInvalidName;
    default:
      return RegStatus::kStoreFailed;
  }
}

// A path as the system takes it: leading and trailing backslashes dropped; an
// empty component is refused as the Linux store refuses it.
bool CleanPath(std::string_view path, std::wstring* out) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  if (path.find("\\\\") != std::string_view::npos) return false;
  *out = win::Wide(path);
  return true;
}

// An open key, closed with the object.
class KeyHandle {
 public:
  KeyHandle() = default;
  // Closes only a handle the system filled in; copying is deleted so each handle is closed exactly
  // once.
  ~KeyHandle() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  KeyHandle(const KeyHandle&) = delete;
  KeyHandle& operator=(const KeyHandle&) = delete;
  // The address the Reg*Ex calls write the opened handle into.
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// A missing key, or any missing part of its path, maps to kNotFound through StatusOf; kView is
// always added so both hives are seen as a 32-bit program sees them.
RegStatus OpenKey(RegistryHive hive, std::string_view path, REGSAM access, KeyHandle* key) {
  std::wstring wide;
  if (!CleanPath(path, &wide)) return RegStatus::kInvalidName;
  return StatusOf(RegOpenKeyExW(Root(hive), wide.c_str(), 0, access | kView, key->out()));
}

// Like OpenKey, but the system makes the key and any missing parents, and REG_OPTION_NON_VOLATILE
// keeps them across restarts.
RegStatus CreateKey(RegistryHive hive, std::string_view path, REGSAM access, KeyHandle* key) {
  std::wstring wide;
  if (!CleanPath(path, &wide)) return RegStatus::kInvalidName;
  return StatusOf(RegCreateKeyExW(Root(hive), wide.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  access | kView, nullptr, key->out(), nullptr));
}

// The terminator is counted in the size: "abc" is 3 wide characters plus 1, so 4 × 2 = 8 bytes. An
// empty name sets the key's default value.
RegStatus SetString(HKEY key, std::string_view name, std::string_view value) {
  const std::wstring data = win::Wide(value);
  return StatusOf(RegSetValueExW(key, win::Wide(name).c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(data.c_str()),
                                 static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))));
}

// The text of a string value's data: up to the first terminator, which the
// stored bytes may lack.
std::string StringData(const std::wstring& buffer, DWORD bytes) {
  // An odd byte count loses its last byte: 9 bytes give 4 characters.
  std::wstring text(buffer.data(), bytes / sizeof(wchar_t));
  return win::Narrow(text.substr(0, text.find(L'\0')));
}

// Writes the status only when the caller asked for it, and returns a default-constructed key.
RegistryKey Invalid(RegStatus* out, RegStatus status) {
  if (out != nullptr) *out = status;
  return RegistryKey();
}

}  // namespace

// The hive's name, kept as the key's location.
std::string RegistryHiveFile(RegistryHive hive) {
  return hive == RegistryHive::kLocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// The handle only proves the key exists and is readable; it closes on return, and the returned key
// keeps the path as the caller spelled it.
RegistryKey RegistryKey::Open(RegistryHive hive, std::string_view path, RegStatus* status) {
  KeyHandle key;
  RegStatus result = OpenKey(hive, path, KEY_READ, &key);
  if (result != RegStatus::kOk) return Invalid(status, result);
  if (status != nullptr) *status = result;
  return RegistryKey(hive, RegistryHiveFile(hive), std::string(path));
}

// Creates the key and its missing parents, then behaves like Open: no handle is kept.
RegistryKey RegistryKey::Create(RegistryHive hive, std::string_view path, RegStatus* status) {
  KeyHandle key;
  RegStatus result = CreateKey(hive, path, KEY_READ, &key);
  if (result != RegStatus::kOk) return Invalid(status, result);
  if (status != nullptr) *status = result;
  return RegistryKey(hive, RegistryHiveFile(hive), std::string(path));
}

RegStatus RegistryKey::ReadString(std::string_view name, std::string* value) const {
  // A key whose valid_ is false answers kNotFound without calling the system.
  if (!valid_) return RegStatus::kNotFound;
  KeyHandle key;
  RegStatus result = OpenKey(hive_, path_, KEY_QUERY_VALUE, &key);
  if (result != RegStatus::kOk) return result;
  const std::wstring wide_name = win::Wide(name);
  // The value may grow between asking its size and reading it: ask again then.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = 0;
    DWORD bytes = 0;
    // The first query asks only for the type and size.
    LONG error = RegQueryValueExW(key.get(), wide_name.c_str(), nullptr, &type, nullptr, &bytes);
    if (error != ERROR_SUCCESS) return StatusOf(error);
    // Values of other types, such as DWORD or binary, read as missing.
    if (type != REG_SZ && type != REG_EXPAND_SZ) return RegStatus::kNotFound;
    // One spare wide character beyond the reported size: 10 bytes give a 6-character buffer with a
    // capacity of 12 bytes.
    std::wstring buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD capacity = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    error = RegQueryValueExW(key.get(), wide_name.c_str(), nullptr, &type,
                             reinterpret_cast<BYTE*>(buffer.data()), &capacity);
    // ERROR_MORE_DATA means the value grew after the size query; after four such rounds the read
    // stops with kStoreFailed.
    if (error == ERROR_MORE_DATA) continue;
    if (error != ERROR_SUCCESS) return StatusOf(error);
    *value = StringData(buffer, capacity);
    return RegStatus::kOk;
  }
  return RegStatus::kStoreFailed;
}

RegStatus RegistryKey::WriteString(std::string_view name, std::string_view value) {
  if (!valid_) return RegStatus::kNotFound;
  KeyHandle key;
  RegStatus result = OpenKey(hive_, path_, KEY_SET_VALUE, &key);
  // The value is written only if the key still opens; a key deleted since Open gives kNotFound
  // here and is not recreated.
  return result != RegStatus::kOk ? result : SetString(key.get(), name, value);
}

RegStatus RegistryKey::DeleteValue(std::string_view name) {
  if (!valid_) return RegStatus::kNotFound;
  KeyHandle key;
  RegStatus result = OpenKey(hive_, path_, KEY_SET_VALUE, &key);
  return result != RegStatus::kOk ? result
                                  : StatusOf(RegDeleteValueW(key.get(), win::Wide(name).c_str()));
}

RegStatus RegistryKey::SubkeyNames(std::vector<std::string>* names) const {
  // Cleared first, so an invalid or unopenable key leaves it empty; an error partway through
  // leaves the names read so far.
  names->clear();
  if (!valid_) return RegStatus::kNotFound;
  KeyHandle key;
  RegStatus result = OpenKey(hive_, path_, KEY_ENUMERATE_SUB_KEYS, &key);
  if (result != RegStatus::kOk) return result;
  for (DWORD index = 0;; ++index) {
    wchar_t name[kMaxKeyName];
    // The length goes in as the buffer size in characters and comes back as the name's length, so
    // it is reset each round.
    DWORD length = kMaxKeyName;
    LONG error = RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    // Enumeration ends normally at ERROR_NO_MORE_ITEMS.
    if (error == ERROR_NO_MORE_ITEMS) return RegStatus::kOk;
    if (error != ERROR_SUCCESS) return StatusOf(error);
    names->push_back(win::Narrow(std::wstring_view(name, length)));
  }
}

RegStatus RegistryKey::Values(std::vector<std::pair<std::string, std::string>>* values) const {
  values->clear();
  if (!valid_) return RegStatus::kNotFound;
  KeyHandle key;
  RegStatus result = OpenKey(hive_, path_, KEY_QUERY_VALUE, &key);
  if (result != RegStatus::kOk) return result;
  std::wstring name(kMaxValueName, L'\0');
  for (DWORD index = 0;; ++index) {
    // Reset each round because RegEnumValueW overwrites it with the name's length.
    DWORD name_length = kMaxValueName;
    DWORD type = 0;
    DWORD bytes = 0;
    LONG error = RegEnumValueW(key.get(), index, name.data(), &name_length, nullptr, &type, nullptr, &bytes);
    if (error == ERROR_NO_MORE_ITEMS) return RegStatus::kOk;
    if (error != ERROR_SUCCESS) return StatusOf(error);
    if (type != REG_SZ && type != REG_EXPAND_SZ) continue;  // only string values are ours
    std::string value;
    // Each string value is read again through ReadString on a fresh key object for the same path.
    // A value whose read fails, for instance one removed in between, is left out and does not fail
    // the list.
    RegistryKey self(hive_, location_, path_);
    const std::string narrow_name = win::Narrow(std::wstring_view(name.data(), name_length));
    if (self.ReadString(narrow_name, &value) == RegStatus::kOk) values->emplace_back(narrow_name, value);
  }
}

RegistryKey RegistryKey::OpenSubkey(std::string_view name, RegStatus* status) const {
  if (!valid_) return Invalid(status, RegStatus::kNotFound);
  // An empty name leaves a trailing backslash that CleanPath drops, so this key is reopened. A
  // name starting with a backslash makes an empty component and gives kInvalidName.
  std::string path = path_ + "\\" + std::string(name);
  KeyHandle key;
  RegStatus result = OpenKey(hive_, path, KEY_READ, &key);
  if (result != RegStatus::kOk) return Invalid(status, result);
  if (status != nullptr) *status = result;
  return RegistryKey(hive_, location_, std::move(path));
}

RegStatus DeleteRegistryKey(RegistryHive hive, std::string_view path) {
  std::wstring wide;
  if (!CleanPath(path, &wide)) return RegStatus::kInvalidName;
  if (wide.empty()) return RegStatus::kInvalidName;  // the hive itself cannot go
  // RegDeleteTreeW cannot choose the view; open the key in the view, empty it, then delete it.
  KeyHandle key;
  // Needs DELETE plus the access RegDeleteTreeW uses to walk and empty the key; a missing key
  // stops here with kNotFound.
  RegStatus result = OpenKey(hive, path, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
  if (result != RegStatus::kOk) return result;
  // With a null subkey, RegDeleteTreeW removes the key's subkeys and values but leaves the key
  // itself.
  LONG error = RegDeleteTreeW(key.get(), nullptr);
  if (error != ERROR_SUCCESS) return StatusOf(error);
  // The now empty key is removed by name from the hive root, in the same 32-bit view.
  return StatusOf(RegDeleteKeyExW(Root(hive), wide.c_str(), kView, 0));
}

namespace {
// Each thread starts at 10000 ms and sees only its own setting.
thread_local int lock_wait_ms = 10000;
}  // namespace

// Negative waits are stored as zero.
void SetRegistryLockWaitForThisThread(int milliseconds) { lock_wait_ms = std::max(0, milliseconds); }
int RegistryLockWaitForThisThread() { return lock_wait_ms; }

RegStatus WriteRegistryString(RegistryHive hive, std::string_view path, std::string_view name,
                              std::string_view value) {
  KeyHandle key;
  // Creates the key and any missing parents, so one call writes a value at a path that did not
  // exist.
  RegStatus result = CreateKey(hive, path, KEY_SET_VALUE, &key);
  return result != RegStatus::kOk ? result : SetString(key.get(), name, value);
}

}  // namespace platform
