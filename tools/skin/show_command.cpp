/*
 * Registers the skin tool's "show" command, which opens a skin in a real native window and runs
 * the message loop until that window is closed. RunShow parses the options and prepares the global
 * resources through OpenSkinTheme. It then creates a PreviewWindow over the skin's folder and file
 * and applies --show/--hide in order. It can also force a content size and print delivered events
 * before it centres and shows the window. The window-close listener posts the quit message that
 * ends the loop.
 */
#include <cstdio>
#include <filesystem>

#include "platform/display/native_window.h"
#include "tools/skin/preview_window.h"
#include "tools/skin/skin_command.h"
#include "tools/skin/skin_layout.h"
#include "ui/core/attribute_value.h"
#include "ui/core/box.h"
#include "ui/markup/utf.h"

namespace skin_tool {
namespace {

struct ShowOptions {
  std::string source;
  // A size of zero means --size was not given, so the skin keeps its own size.
  ui::UiSize size;  // content size without the shadow; 0 keeps the skin's
  int scale = 100;
  std::vector<std::pair<bool, std::string>> visibility;  // (show, name) in order
  bool events = false;
};

bool ParseShowOptions(const std::vector<std::string>& args, ShowOptions* options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A value option given last has no value, so it falls through and ends as a usage error.
    const bool has_value = i + 1 < args.size();
    if (arg == "--size" && has_value) {
      options->size = ui::ParsePair(ui::Utf8ToUtf16(args[++i]));
      if (options->size.cx <= 0 || options->size.cy <= 0) return false;
    } else if (arg == "--scale" && has_value) {
      // atoi gives 0 for text that is not a number, which the check below rejects like any scale
      // other than 100, 125 or 150.
      options->scale = std::atoi(args[++i].c_str());
      if (options->scale != 100 && options->scale != 125 && options->scale != 150) return false;
    } else if ((arg == "--show" || arg == "--hide") && has_value) {
      options->visibility.emplace_back(arg == "--show", args[++i]);
    } else if (arg == "--events") {
      options->events = true;
    } else if (options->source.empty() && !arg.starts_with("--")) {
      options->source = arg;
    } else {
      return false;
    }
  }
  return !options->source.empty();
}

// Lays the skin out at a content size, as the layout and render commands do
// (automatic sizes included); the shadow keeps its margins around it.
void ApplyContentSize(ui::WindowImplBase* window, ui::UiSize size) {
  const ui::UiRect m = window->GetShadowCorner();
  // Example: content of 400x300 with shadow margins of 10 on each side gives a 420x320 window.
  const ui::UiSize outer{size.cx + m.left + m.right, size.cy + m.top + m.bottom};
  ui::Control* root = window->GetRoot();
  ui::Control* content = root;
  // When the shadow box holds items, its first item is the content and the root takes the outer
  // size; without a shadow the root itself is the content.
  if (auto* shadow = window->Shadow().box; shadow && !shadow->Items().empty()) {
    content = shadow->GetItemAt(0);
    root->SetFixedWidth(outer.cx);
    root->SetFixedHeight(outer.cy);
  }
  content->SetFixedWidth(size.cx);
  content->SetFixedHeight(size.cy);
  ui::UiRect rect = window->GetWindowRect();
  // The window keeps its top-left corner and is resized to the outer size.
  platform::MoveWindow(window->GetHWND(), {rect.left, rect.top, rect.left + outer.cx, rect.top + outer.cy});
}

int RunShow(const std::vector<std::string>& args) {
  ShowOptions options;
  if (!ParseShowOptions(args, &options)) return kExitUsage;
  std::string package_bytes;
  std::string skin_name;
  std::string skin_folder;
  if (int code = OpenSkinTheme(options.source, "", options.scale, &package_bytes, &skin_name, &skin_folder);
      code != kExitOk) {
    return code;
  }
  // skin_name starts with skin_folder, so the rest is the file inside that folder, as
  // PreviewWindow expects.
  const std::string file = skin_name.substr(skin_folder.size());
  // The window is not deleted here: once created, its native window owns it, so error paths below
  // destroy the handle instead.
  auto* window = new PreviewWindow(ui::Utf8ToUtf16(skin_folder), ui::Utf8ToUtf16(file));
  const std::string title = std::filesystem::path(options.source).filename().string();
  // A skin that does not load has shown its error box and the window is gone.
  const platform::WindowHandle handle = window->Create(0, ui::Utf8ToUtf16(title), 0, 0, true);
  if (!handle) return kExitParseError;

  // Changes are applied in command-line order, so a later --show or --hide of the same name wins.
  for (const auto& [show, name] : options.visibility) {
    ui::Control* control = window->FindControl(std::u16string_view(ui::Utf8ToUtf16(name)));
    if (!control) {
      std::printf("no control named %s\n", name.c_str());
      platform::DestroyWindow(handle);
      return kExitParseError;
    }
    control->SetVisible(show);
  }
  if (options.size.cx > 0) ApplyContentSize(window, options.size);
  if (options.events) {
    // Each event prints its numeric type and the sender's name, or "-" when there is no sender or
    // the name is empty; the flush makes each line available to a reading process at once.
    window->SetDeliveryObserver([](const ui::EventArgs& event) {
      const std::string name = event.sender ? ui::Utf16ToUtf8(event.sender->GetName()) : std::string();
      std::printf("%d %s\n", static_cast<int>(event.type), name.empty() ? "-" : name.c_str());
      std::fflush(stdout);
    });
  }
  // Posting the quit message here is what ends the message loop below.
  window->AttachWindowListener(ui::EventType::kWindowClose, [](const ui::EventArgs&) {
    platform::PostQuitMessage(0);
    return true;
  });
  window->CenterWindow();
  window->Show(true, true);

  platform::Message message;
  while (platform::GetMessage(&message, 0, 0, 0)) platform::DispatchMessage(message);
  // The exit code is 0 whenever the window was closed normally.
  return kExitOk;
}

const SkinCommandRegistration kShow(
    {"show", "show FILE [--size W,H] [--scale 100|125|150] [--show|--hide NAME]... [--events]",
     "open the skin in a real window (shadow included) until it is closed; --events prints each event "
     "delivered to a control as \"TYPE NAME\"",
     &RunShow});

}  // namespace
}  // namespace skin_tool
