#include "platform/registry_key.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/guid.h"

// The system's registry as the program sees it: a 32-bit view of the machine hive
// (Software\Wow6432Node underneath for a 64-bit build), names without regard to
// case, text in UTF-16 underneath. Each test works below a fresh key of its own.
namespace platform {
namespace {

class RegistryViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Guid guid;
    ASSERT_TRUE(CreateGuid(&guid));
    root_ = "Software\\LumoraTests\\" + GuidText(guid);
  }
  void TearDown() override {
    DeleteRegistryKey(RegistryHive::kCurrentUser, root_);
    DeleteRegistryKey(RegistryHive::kLocalMachine, root_);
  }

  std::string root_;
};

// What the 64-bit view holds at `path`, read past our own layer.
bool NativeKeyExists(HKEY hive, const std::string& path, REGSAM view) {
  HKEY key = nullptr;
  const std::wstring wide(path.begin(), path.end());
  if (RegOpenKeyExW(hive, wide.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

TEST_F(RegistryViewTest, StringsRoundTripWithCaseFreeNamesAndWideText) {
  RegStatus status = RegStatus::kStoreFailed;
  RegistryKey key = RegistryKey::Create(RegistryHive::kCurrentUser, root_ + "\\AppInfo", &status);
  ASSERT_EQ(status, RegStatus::kOk);
  ASSERT_TRUE(key.IsValid());
  EXPECT_EQ(key.WriteString("InstallPath", "C:\\Program Files\\图像 工具"), RegStatus::kOk);
  EXPECT_EQ(key.WriteString("", "default"), RegStatus::kOk);

  std::string value;
  EXPECT_EQ(key.ReadString("installpath", &value), RegStatus::kOk);
  EXPECT_EQ(value, "C:\\Program Files\\图像 工具");
  EXPECT_EQ(key.ReadString("Missing", &value), RegStatus::kNotFound);

  std::vector<std::pair<std::string, std::string>> values;
  EXPECT_EQ(key.Values(&values), RegStatus::kOk);
  EXPECT_EQ(values.size(), 2u);

  EXPECT_EQ(key.DeleteValue("INSTALLPATH"), RegStatus::kOk);
  EXPECT_EQ(key.ReadString("InstallPath", &value), RegStatus::kNotFound);

  // Opened again by another spelling of its path, it is the same key.
  RegistryKey again = RegistryKey::Open(RegistryHive::kCurrentUser, root_ + "\\APPINFO");
  ASSERT_TRUE(again.IsValid());
  EXPECT_EQ(again.ReadString("", &value), RegStatus::kOk);
  EXPECT_EQ(value, "default");
}

TEST_F(RegistryViewTest, OneWriteCreatesTheKeyAndMissingParents) {
  EXPECT_EQ(WriteRegistryString(RegistryHive::kCurrentUser, root_ + "\\a\\b", "UniqueId", "ABC"),
            RegStatus::kOk);
  RegistryKey parent = RegistryKey::Open(RegistryHive::kCurrentUser, root_);
  std::vector<std::string> names;
  EXPECT_EQ(parent.SubkeyNames(&names), RegStatus::kOk);
  EXPECT_EQ(names, std::vector<std::string>{"a"});
  std::string value;
  EXPECT_EQ(parent.OpenSubkey("a").OpenSubkey("b").ReadString("UniqueId", &value), RegStatus::kOk);
  EXPECT_EQ(value, "ABC");
}

TEST_F(RegistryViewTest, DeletedKeyAnswersNotFoundThroughOldHandles) {
  RegistryKey key = RegistryKey::Create(RegistryHive::kCurrentUser, root_ + "\\gone\\child");
  ASSERT_TRUE(key.IsValid());
  EXPECT_EQ(DeleteRegistryKey(RegistryHive::kCurrentUser, root_ + "\\gone"), RegStatus::kOk);
  std::string value;
  EXPECT_EQ(key.ReadString("x", &value), RegStatus::kNotFound);
  EXPECT_EQ(key.WriteString("x", "y"), RegStatus::kNotFound);
  EXPECT_FALSE(RegistryKey::Open(RegistryHive::kCurrentUser, root_ + "\\gone").IsValid());
}

TEST_F(RegistryViewTest, RefusesEmptyPathComponentsAndTheHiveItself) {
  RegStatus status = RegStatus::kOk;
  EXPECT_FALSE(RegistryKey::Create(RegistryHive::kCurrentUser, root_ + "\\\\x", &status).IsValid());
  EXPECT_EQ(status, RegStatus::kInvalidName);
  EXPECT_EQ(DeleteRegistryKey(RegistryHive::kCurrentUser, ""), RegStatus::kInvalidName);
}

// A 64-bit build writes where the 32-bit program would: the machine hive's
// Software key is redirected to Software\Wow6432Node in the native view.
TEST_F(RegistryViewTest, MachineHiveIsSeenThroughThe32BitView) {
  RegStatus status = RegStatus::kStoreFailed;
  RegistryKey key = RegistryKey::Create(RegistryHive::kLocalMachine, root_, &status);
  ASSERT_EQ(status, RegStatus::kOk);
  EXPECT_TRUE(NativeKeyExists(HKEY_LOCAL_MACHINE, root_, KEY_WOW64_32KEY));
  if (sizeof(void*) == 8) {
    const std::string redirected = "Software\\Wow6432Node" + root_.substr(std::string("Software").size());
    EXPECT_TRUE(NativeKeyExists(HKEY_LOCAL_MACHINE, redirected, KEY_WOW64_64KEY));
    EXPECT_FALSE(NativeKeyExists(HKEY_LOCAL_MACHINE, root_, KEY_WOW64_64KEY));
  }
  EXPECT_EQ(DeleteRegistryKey(RegistryHive::kLocalMachine, root_), RegStatus::kOk);
  EXPECT_FALSE(NativeKeyExists(HKEY_LOCAL_MACHINE, root_, KEY_WOW64_32KEY));
}

}  // namespace
}  // namespace platform
