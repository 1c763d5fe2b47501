#include "test_support/temp_user_hive.h"

#include <windows.h>

#include <random>
#include <string>

// HKEY_CURRENT_USER of this process points at Software\LumoraTests\<random> of the
// real hive until the object goes; then the key is deleted with all below it.
struct TempUserHive::Redirect {
  Redirect() {
    std::random_device random;
    path = L"Software\\LumoraTests\\" + std::to_wstring(random()) + L"-" + std::to_wstring(random());
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) == ERROR_SUCCESS) {
      RegOverridePredefKey(HKEY_CURRENT_USER, key);
    }
  }
  ~Redirect() {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    if (key != nullptr) RegCloseKey(key);
    RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
  }
  std::wstring path;
  HKEY key = nullptr;
};

TempUserHive::TempUserHive() : redirect_(std::make_unique<Redirect>()) {}

TempUserHive::~TempUserHive() = default;
