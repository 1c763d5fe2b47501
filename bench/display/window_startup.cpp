// The benchmark's window program: a real WindowImplBase showing "basic.xml" from
// the skin package embedded in this executable (shadow included, 628 x 428 at
// 100 %). Prints "first-frame <monotonic ns> <peak resident kB>" once the X
// server has the first painted frame, then exits.
//   --hover       then moves the pointer (as window messages) from the window's
//                 background onto the install button and prints "hover-pixels
//                 <pixels put> <frames> <rectangle covered by the puts> <button>"
//   --idle SECS   then stays shown for SECS and prints "idle-cpu <ms used>"
//   --screenshot  stays up until killed
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/display/peak_memory.h"
#include "platform/clock.h"
#include "platform/display/native_window.h"
#include "platform/embedded_resources.h"
#include "ui/core/control.h"
#include "ui/resources/global_resources.h"
#include "ui/window/window_impl_base.h"

namespace {

class MainSkinWindow : public ui::WindowImplBase {
 public:
  std::u16string WindowClassName() const override { return u"LumoraBenchWindow"; }
  std::u16string SkinFolder() override { return u"basic"; }
  std::u16string SkinFile() override { return u"basic.xml"; }
};

double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Dispatches messages until done() or the time passes.
template <typename Done>
void Pump(Done done, int64_t limit_ms) {
  const int64_t end = platform::TickCount() + limit_ms;
  platform::Message m;
  while (!done() && static_cast<int64_t>(platform::TickCount()) < end) {
    while (platform::PeekMessage(&m, 0, 0, 0, platform::kPmRemove)) platform::DispatchMessage(m);
    if (done()) break;
    platform::WaitForInput(10, platform::kQsAllInput, 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool hover = false;
  bool stay = false;
  int idle_s = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--hover") == 0) hover = true;
    if (std::strcmp(argv[i], "--screenshot") == 0) stay = true;
    if (std::strcmp(argv[i], "--idle") == 0 && i + 1 < argc) idle_s = std::atoi(argv[++i]);
  }
  const auto package = platform::FindEmbeddedResource(platform::kThemeResourceType, platform::kThemeResourceId);
  ui::GlobalResources& res = ui::GlobalResources::Instance();
  if (!package || !res.OpenPackage(package->data(), package->size())) {
    std::fprintf(stderr, "no skin package\n");
    return 1;
  }
  res.Initialize(u"resources\\", nullptr, u"themes\\default", u"lang\\zh_CN");

  auto* window = new MainSkinWindow;
  if (!window->Create(0, u"Verimo图片转换器", 0, 0, true)) {
    std::fprintf(stderr, "no window (is DISPLAY set?)\n");
    return 1;
  }
  const platform::WindowHandle handle = window->GetHWND();
  window->CenterWindow();
  window->Show(true, true);
  Pump([&] { return window->PixelsPut() > 0; }, 10000);
  platform::FlushDisplay();
  std::printf("first-frame %lld %ld\n", static_cast<long long>(platform::PerformanceCounterNanos()), PeakResidentKb());
  std::fflush(stdout);

  if (hover) {
    // Let the fade-in end; then from the background onto the button.
    Pump([&] { return window->GetWindowAlpha() == 255; }, 2000);
    Pump([] { return false; }, 100);
    ui::Control* button = window->FindControl(std::u16string_view(u"btn_startinstall"));
    const ui::UiRect r = button->GetPos();
    platform::PostMessage(handle, platform::kMouseMove, 0, platform::MakePointParam(r.left - 40, r.top - 20));
    Pump([] { return false; }, 300);
    const uint64_t pixels_before = window->PixelsPut();
    const uint64_t puts_before = window->PutCount();
    platform::PostMessage(handle, platform::kMouseMove, 0, platform::MakePointParam(r.left + 5, r.top + 5));
    // Every frame of the hot fade, one message at a time, so each put is seen.
    ui::UiRect covered;
    uint64_t seen = puts_before;
    const int64_t end = platform::TickCount() + 600;
    platform::Message m;
    while (static_cast<int64_t>(platform::TickCount()) < end) {
      if (!platform::PeekMessage(&m, 0, 0, 0, platform::kPmRemove)) {
        platform::WaitForInput(5, platform::kQsAllInput, 0);
        continue;
      }
      platform::DispatchMessage(m);
      if (window->PutCount() != seen) {
        seen = window->PutCount();
        covered = covered.Union(window->LastPutRect());
      }
    }
    std::printf("hover-pixels %llu %llu %d %d %d %d %d %d %d %d\n",
                static_cast<unsigned long long>(window->PixelsPut() - pixels_before),
                static_cast<unsigned long long>(seen - puts_before), covered.left, covered.top, covered.right,
                covered.bottom, r.left, r.top, r.right, r.bottom);
  }
  if (idle_s > 0) {
    Pump([] { return false; }, 1000);  // the fade-in and its timers settle
    // Blocked in the message loop as the installer is, until a timer ends it.
    constexpr uintptr_t kIdleTimer = 0x1D1E;
    platform::SetTimer(handle, kIdleTimer, static_cast<uint32_t>(idle_s) * 1000);
    const double before = CpuMs();
    platform::Message m;
    while (platform::GetMessage(&m, 0, 0, 0)) {
      if (m.message == platform::kTimer && m.window == handle && m.wparam == kIdleTimer) break;
      platform::DispatchMessage(m);
    }
    std::printf("idle-cpu %.1f\n", CpuMs() - before);
  }
  std::fflush(stdout);
  if (stay) Pump([] { return false; }, 1LL << 40);
  return 0;
}
