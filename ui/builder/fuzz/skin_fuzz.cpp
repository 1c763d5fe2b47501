// Builds arbitrary bytes as a skin into controls and lays it out at a fixed
// size, the way a window opens a skin. The input holds up to four files split
// at NUL bytes: main.xml (where the build starts), then a.xml, b.xml and c.xml
// for its includes, so includes of each other and of themselves are reachable.
// The theme folder also holds the shipped global style sheet, whose classes
// the shipped skins use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "ui/builder/skin_builder.h"
#include "ui/core/control.h"
#include "ui/core/headless_window.h"
#include "ui/markup/utf.h"
#include "ui/resources/global_resources.h"

namespace {

constexpr const char* kFileNames[] = {"main.xml", "a.xml", "b.xml", "c.xml"};
constexpr ui::UiSize kClientSize{600, 400};

std::filesystem::path& ThemeFolder() {
  static std::filesystem::path folder;
  return folder;
}

void RemoveThemeFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(ThemeFolder(), ignored);
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "lumora-skin-fuzz.XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  ThemeFolder() = pattern;
  std::atexit(RemoveThemeFolder);
  std::filesystem::copy_file(LUMORA_SHIPPED_GLOBAL_STYLE, ThemeFolder() / "global.xml");

  ui::GlobalResources& res = ui::GlobalResources::Instance();
  res.Reset();
  ui::SkinBuilder::InstallGlobalStyleLoader();
  res.Initialize(ui::Utf8ToUtf16(ThemeFolder().string()), nullptr, u"", u"lang");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (const char* name : kFileNames) {
    const std::filesystem::path path = ThemeFolder() / name;
    if (rest.data() == nullptr) {  // fewer parts than files: no such file
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
      continue;
    }
    const size_t end = rest.find('\0');
    WriteFile(path, rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }

  ui::HeadlessWindow window;
  ui::SkinBuilder builder;
  std::unique_ptr<ui::Control> root = builder.Build(u"main.xml", nullptr, &window);
  if (root) {
    window.AttachRoot(std::move(root));
    window.Arrange(kClientSize);
  } else {
    volatile size_t sink = builder.ErrorMessage().size();
    (void)sink;
  }
  return 0;
}
