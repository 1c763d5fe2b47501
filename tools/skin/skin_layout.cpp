/*
 * Prepares skins for the skin tool's commands. OpenSkinTheme resets the process-wide
 * GlobalResources and points them at a theme folder, which is either inside a ZIP package (a
 * source of the form "PACKAGE.zip:PATH") or on disk; it then loads the global style sheet.
 * BuildLaidOutSkin parses the shared layout options and calls OpenSkinTheme. It then builds the
 * skin into a fresh headless window, applies --show/--hide and arranges the result at the
 * requested size. Package bytes are written into storage that the caller owns.
 */
#include "tools/skin/skin_layout.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/skin/skin_command.h"
#include "ui/builder/skin_builder.h"
#include "ui/core/attribute_value.h"
#include "ui/markup/utf.h"
#include "ui/resources/global_resources.h"

namespace skin_tool {

namespace {

// "PACKAGE.zip" and "PATH" of "PACKAGE.zip:PATH" (letter case of ".zip" ignored).
bool SplitPackage(const std::string& source, std::string* archive, std::string* entry) {
  // Only the copy is lowered for the search; the returned parts keep the source's own letter case.
  std::string lower(source);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const size_t at = lower.find(".zip:");
  // The split is at the first ".zip:": "Art.ZIP:themes/basic/main.xml" gives "Art.ZIP" and
  // "themes/basic/main.xml".
  if (at == std::string::npos) return false;
  *archive = source.substr(0, at + 4);
  *entry = source.substr(at + 5);
  return true;
}

// The folder part of a path with "/" separators, ending with "/" (or empty).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  // Example: "a/b/c.xml" gives "a/b/"; a backslash also counts as a separator.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

int OpenSkinTheme(const std::string& source, std::string global, int scale, std::string* package_bytes,
                  std::string* skin_name, std::string* skin_folder) {
  // The theme folder, from the package or the disk: the theme folder, from the package or the disk.
  ui::GlobalResources& res = ui::GlobalResources::Instance();
  // The reset comes first, so nothing from an earlier skin or command stays in the singleton.
  res.Reset();
  res.SetStyleLoader(nullptr);  // the style sheet is loaded below, from wherever it is
  // This turns the percentage into dots per inch: 100 gives 96, 125 gives 120 and 150 gives 144.
  res.SetDensitySource([scale] { return scale * 96 / 100; });
  std::string archive;
  std::string entry;
  if (SplitPackage(source, &archive, &entry)) {
    std::ifstream in(archive, std::ios::binary);
    package_bytes->assign(std::istreambuf_iterator<char>(in), {});
    const std::string folder = FolderOf(entry);
    // The theme is the parent of the skin's folder: the entry "themes/basic/main.xml" gives the
    // folder "themes/basic/" and the theme "themes/"; an entry without a folder gives an empty
    // theme.
    const std::string theme = FolderOf(folder.empty() ? folder : folder.substr(0, folder.size() - 1));
    res.Initialize(ui::Utf8ToUtf16(theme), nullptr, u"", u"lang");
    // A failed read of the archive and a package that the resources reject produce the same
    // message.
    if (!in || !res.OpenPackage(package_bytes->data(), package_bytes->size())) {
      std::printf("cannot open package %s\n", archive.c_str());
      return kExitParseError;
    }
    *skin_name = entry.substr(theme.size());
    *skin_folder = folder.substr(theme.size());
  } else {
    // On disk the theme is two levels above the file: /x/theme/basic/main.xml gives the theme
    // /x/theme and the skin name "basic/main.xml".
    const std::filesystem::path file = std::filesystem::absolute(source);
    const std::filesystem::path theme = file.parent_path().parent_path();
    res.Initialize(ui::Utf8ToUtf16(theme.string()), nullptr, u"", u"lang");
    *skin_name = std::filesystem::relative(file, theme).generic_string();
    *skin_folder = FolderOf(*skin_name);
  }

  // The global style sheet (a missing one leaves the tables empty).
  if (global.empty()) {
    global = "global.xml";
  } else if (SplitPackage(global, &archive, &entry)) {
    // Read from the skin's own package, relative to its theme folder.
    global = entry;
    // A package path that starts with the theme folder is cut so that it is relative to the theme;
    // other entries are passed on unchanged.
    const std::string theme = ui::Utf16ToUtf8(res.ResourceFolder());
    if (global.starts_with(theme)) global = global.substr(theme.size());
  } else {
    // A disk path is made absolute against the current directory.
    global = std::filesystem::absolute(global).string();
  }
  ui::SkinBuilder global_builder;
  // A missing style sheet only warns; the command goes on and still returns OK.
  if (!global_builder.LoadGlobal(ui::Utf8ToUtf16(global))) {
    std::fprintf(stderr, "warning: no global style sheet %s\n", global.c_str());
  }
  return kExitOk;
}

int BuildLaidOutSkin(const std::vector<std::string>& args, const std::vector<std::string>& extra_options,
                     LaidOutSkin* skin, std::vector<std::pair<std::string, std::string>>* extra) {
  // Pass 1: the arguments.
  std::string source;
  std::string global;
  std::string size_text;
  // These are the same options as show plus --global and the caller's extra options, but here
  // --size is required.
  int scale = 100;
  std::vector<std::pair<bool, std::string>> visibility;  // (show, name) in order
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--size" && has_value) {
      size_text = args[++i];
    } else if (arg == "--scale" && has_value) {
      scale = std::atoi(args[++i].c_str());
      if (scale != 100 && scale != 125 && scale != 150) return kExitUsage;
    } else if (arg == "--global" && has_value) {
      global = args[++i];
    } else if ((arg == "--show" || arg == "--hide") && has_value) {
      visibility.emplace_back(arg == "--show", args[++i]);
    } else if (has_value && std::find(extra_options.begin(), extra_options.end(), arg) != extra_options.end()) {
      extra->emplace_back(arg, args[++i]);
    } else if (source.empty() && !arg.starts_with("--")) {
      source = arg;
    } else {
      return kExitUsage;
    }
  }
  // The source and --size must both be present, and both numbers in W,H must be positive.
  if (source.empty() || size_text.empty()) return kExitUsage;
  skin->size = ui::ParsePair(ui::Utf8ToUtf16(size_text));
  if (skin->size.cx <= 0 || skin->size.cy <= 0) return kExitUsage;

  // Pass 2: the theme and its style sheet.
  std::string skin_name;  // relative to the theme folder
  std::string skin_folder;
  if (int code = OpenSkinTheme(source, global, scale, &skin->package_bytes, &skin_name, &skin_folder);
      code != kExitOk) {
    return code;
  }

  // Pass 3: the skin, laid out.
  skin->window = std::make_unique<ui::HeadlessWindow>();
  // The skin's folder is set on the window before Build, which receives this window as its target.
  skin->window->SetResourcePath(ui::Utf8ToUtf16(skin_folder));
  ui::SkinBuilder builder;
  std::unique_ptr<ui::Control> root = builder.Build(ui::Utf8ToUtf16(skin_name), nullptr, skin->window.get());
  if (!root) {
    const std::string message = ui::Utf16ToUtf8(builder.ErrorMessage());
    // An empty builder message still prints a line, so a failed build always leaves a line on
    // stdout.
    std::printf("%s\n", message.empty() ? "no control built" : message.c_str());
    return kExitParseError;
  }
  skin->window->AttachRoot(std::move(root));
  for (const auto& [show, name] : visibility) {
    ui::Control* control = skin->window->FindControl(ui::Utf8ToUtf16(name));
    // An unknown control name stops with the parse-error code before any layout is done.
    if (!control) {
      std::printf("no control named %s\n", name.c_str());
      return kExitParseError;
    }
    control->SetVisible(show);
  }
  // The layout is arranged once, after every visibility change, at the size given by --size.
  skin->window->Arrange(skin->size);
  return kExitOk;
}

}  // namespace skin_tool
