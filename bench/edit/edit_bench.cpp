// Typing latency of a text field and the memory a large text takes.
//
// Latency: from an XTest key press to the changed pixels put on the window and
// handled by the server, for a multi-line field (the exit page's feedback box,
// 540 x 95) holding 10 KB of text; median and p99 over 200 keys.
// Memory: resident growth of a field given 1 MB of text, laid out and painted.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/native_window.h"
#include "platform/messages/window_messages.h"
#include "ui/builder/skin_builder.h"
#include "ui/controls/rich_edit.h"
#include "ui/markup/utf.h"
#include "ui/resources/global_resources.h"
#include "ui/window/window_impl_base.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSkin = R"(<Window size="600,200">
  <VBox bkcolor="white" padding="30,30,30,30">
    <RichEdit name="feedback" height="95" padding="6,6,6,6" font="0" multiline="true" rich="false"/>
  </VBox>
</Window>)";

class BenchWindow : public ui::WindowImplBase {
 public:
  std::u16string WindowClassName() const override { return u"LumoraEditBench"; }
  std::u16string SkinFolder() override { return u"bench"; }
  std::u16string SkinFile() override { return u"edit.xml"; }
};

bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 3000) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    platform::Message m;
    while (platform::PeekMessage(&m, 0, 0, 0, platform::kPmRemove)) platform::DispatchMessage(m);
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    platform::WaitForInput(1, platform::kQsAllInput, 0);
  }
}

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0;
  long resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Mixed Latin and CJK text of `bytes` bytes in UTF-8; `paragraph_bytes` apart
// comes a line break (0: one paragraph).
// Bytes the allocator has handed out and not had back.
size_t HeapInUse() { return mallinfo2().uordblks; }

std::u16string Text(size_t bytes, size_t paragraph_bytes) {
  const std::u16string sentence = u"The quick brown fox jumps over the lazy dog. 安装太慢了，下次再试。 ";
  const size_t sentence_bytes = ui::Utf16ToUtf8(sentence).size();
  std::u16string text;
  size_t size = 0;
  size_t since_break = 0;
  while (size + sentence_bytes <= bytes) {
    text += sentence;
    size += sentence_bytes;
    since_break += sentence_bytes;
    if (paragraph_bytes && since_break >= paragraph_bytes && size < bytes) {
      text += u'\n';
      ++size;
      since_break = 0;
    }
  }
  while (size < bytes) {
    text += u'x';
    ++size;
  }
  return text;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
  return values[at];
}

}  // namespace

int main() {
  ::Display* input = XOpenDisplay(nullptr);
  if (!input) {
    std::fprintf(stderr, "edit_bench needs an X server\n");
    return 1;
  }
  const auto root = std::filesystem::temp_directory_path() / ("lumora_edit_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "theme" / "bench");
  std::ofstream(root / "theme" / "bench" / "edit.xml", std::ios::binary) << kSkin;
  ui::GlobalResources& res = ui::GlobalResources::Instance();
  res.SetDensitySource([] { return 96; });
  res.Initialize(ui::Utf8ToUtf16((root / "theme").string()), nullptr, u"", u"lang");
  res.RegisterFont(u"system", 14, false, false, false);
  res.RegisterColor(u"white", 0xFFFFFFFF);

  auto* window = new BenchWindow;
  const platform::WindowHandle handle = window->Create(0, u"edit bench", 0, 0, true);
  window->CenterWindow();
  window->Show(true, true);
  PumpUntil([&] { return window->PixelsPut() > 0 && window->GetWindowAlpha() == 255; });
  auto* field = dynamic_cast<ui::RichEdit*>(window->FindControl(std::u16string_view(u"feedback")));
  // Typed as a user types: words and blanks.
  const char* typed = "the quick brown fox jumps over the lazy dog ";
  // A 10 KB feedback text as people write it (paragraphs of a few hundred
  // bytes), and the same amount as one paragraph.
  for (const size_t paragraph : {size_t{400}, size_t{0}}) {
    field->SetText(Text(10 * 1024, paragraph));
    field->SetFocus();
    PumpUntil([] { return false; }, 200);
    const size_t start_bytes = field->GetTextUtf8().size();
    std::vector<double> latencies;
    for (int i = 0; i < 200; ++i) {
      const size_t before = field->GetText().size();
      const uint64_t put = window->PixelsPut();
      const auto t0 = Clock::now();
      const char ch = typed[i % 44];
      const KeyCode key = XKeysymToKeycode(input, ch == ' ' ? XK_space : static_cast<KeySym>(ch));
      XTestFakeKeyEvent(input, key, True, 0);
      XFlush(input);
      PumpUntil([&] { return field->GetText().size() > before && window->PixelsPut() > put; });
      platform::FlushDisplay();
      latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      XTestFakeKeyEvent(input, key, False, 0);
      XSync(input, False);
      PumpUntil([] { return false; }, 5);
    }
    std::printf("typing latency, %zu-byte feedback box (%s), %zu keys: median %.2f ms, p99 %.2f ms, max %.2f ms\n",
                start_bytes, paragraph ? "paragraphs of ~400 bytes" : "one paragraph", latencies.size(),
                Percentile(latencies, 0.5), Percentile(latencies, 0.99), Percentile(latencies, 1.0));
  }

  // Memory: 1 MB of text in the same field.
  field->SetText(u"");
  PumpUntil([] { return false; }, 50);
  const long before_kb = ResidentKb();
  const size_t before_heap = HeapInUse();
  const std::u16string big = Text(1024 * 1024, 400);
  const long text_kb = static_cast<long>(big.size() * sizeof(char16_t) / 1024);
  field->SetText(big);
  PumpUntil([&] { return false; }, 300);
  const long after_kb = ResidentKb();
  const long heap_kb = static_cast<long>((HeapInUse() - before_heap) / 1024);
  std::printf("memory of a field holding %zu bytes of text (UTF-8): %ld kB more in use on the heap, %ld kB resident "
              "growth (the text itself: %ld kB as UTF-16)\n",
              field->GetTextUtf8().size(), heap_kb, after_kb - before_kb, text_kb);

  platform::DestroyWindow(handle);
  PumpUntil([] { return false; }, 50);
  XCloseDisplay(input);
  std::filesystem::remove_all(root);
  return 0;
}
