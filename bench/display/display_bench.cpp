// Display benchmarks under the current DISPLAY:
// - start-up: time from starting a program to its first frame on the X server,
//   and its peak memory, for our layered 628 x 428 window (display_startup) and
//   two anchors: a minimal Xlib + Cairo + Pango program and a minimal GTK 3 window;
// - the same for a real skinned window (WindowImplBase over the embedded
//   package's "basic.xml", shadow included: display_window_startup);
// - the full-window repaint of that frame (render context + layered update).
// Ends with the ratios of our figures to the Xlib anchor's, the pixels a hover
// change over the install button puts, and the skinned window's processor time
// over 30 idle seconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/display/first_frame_launch.h"
#include "bench/display/startup_scene.h"
#include "platform/display/native_window.h"

namespace {

using Launch = FirstFrameLaunch;

struct Figures {
  std::vector<double> ms;
  std::vector<double> cpu_ms;
  std::vector<double> rss_mb;
};
std::map<std::string, Figures> g_figures;  // per benchmark, for its counters

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

std::string ProgramPath(const char* name) {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// `printed`, when given, receives what the program printed.
Launch LaunchOnce(const std::string& program, std::vector<std::string> args = {}, std::string* printed = nullptr) {
  return LaunchToFirstFrame(program, std::move(args), printed);
}

void BM_StartupToFirstFrame(benchmark::State& state, const char* program) {
  const std::string path = ProgramPath(program);
  LaunchOnce(path);  // warm the file and font caches, as a user's second start
  Figures& figures = g_figures[program];
  for (auto _ : state) {
    const Launch l = LaunchOnce(path);
    if (!l.ok) {
      state.SkipWithError("the program showed no frame");
      return;
    }
    state.SetIterationTime(l.ms / 1000.0);
    figures.ms.push_back(l.ms);
    figures.cpu_ms.push_back(l.cpu_ms);
    figures.rss_mb.push_back(l.rss_mb);
  }
  state.counters["peak_rss_MB"] = *std::max_element(figures.rss_mb.begin(), figures.rss_mb.end());
  state.counters["cpu_ms"] = Median(figures.cpu_ms);
}
BENCHMARK_CAPTURE(BM_StartupToFirstFrame, lumora_layered_window, "display_startup")
    ->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupToFirstFrame, lumora_skinned_window_basic_xml, "display_window_startup")
    ->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupToFirstFrame, anchor_xlib_cairo_pango, "display_anchor_xlib")
    ->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupToFirstFrame, anchor_gtk3_label, "display_anchor_gtk")
    ->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

platform::LResult PlainProcedure(platform::WindowHandle w, uint32_t m, platform::WParam wp, platform::LParam lp) {
  return platform::DefDisplayProc(w, m, wp, lp);
}

void BM_FullWindowRepaint(benchmark::State& state) {
  StartupScene scene;
  if (!scene.Load(LUMORA_SHADOW_PNG)) {
    state.SkipWithError("no shadow picture");
    return;
  }
  platform::NativeWindowParams params;
  params.layered = true;
  params.rect = {100, 100, 100 + StartupScene::kWidth, 100 + StartupScene::kHeight};
  const platform::WindowHandle window = platform::CreateNativeWindow(&PlainProcedure, nullptr, params);
  if (!window) {
    state.SkipWithError("no window");
    return;
  }
  platform::ShowWindow(window, platform::kSwShowNa);
  for (auto _ : state) {
    scene.Paint(window);
    platform::FlushDisplay();  // the frame is on the server
  }
  platform::DestroyWindow(window);
}
BENCHMARK(BM_FullWindowRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // The ratios come from launches taken in turn (ours, Xlib, GTK, ours, ...), so a
  // change of load on the machine weighs on all three alike.
  constexpr int kRounds = 25;
  const char* programs[] = {"display_startup", "display_anchor_xlib", "display_anchor_gtk", "display_window_startup"};
  constexpr int kPrograms = 4;
  Figures rounds[kPrograms];
  for (int i = 0; i < kRounds; ++i) {
    for (int p = 0; p < kPrograms; ++p) {
      const Launch l = LaunchOnce(ProgramPath(programs[p]));
      if (!l.ok) continue;
      rounds[p].ms.push_back(l.ms);
      rounds[p].cpu_ms.push_back(l.cpu_ms);
      rounds[p].rss_mb.push_back(l.rss_mb);
    }
  }
  if (rounds[0].ms.empty() || rounds[1].ms.empty()) return 1;
  const char* names[] = {"ours (layered 628x428, nine-grid, text)", "xlib + cairo + pango, one line",
                         "gtk 3, one label", "ours: WindowImplBase, basic.xml, shadow"};
  std::printf("\nstart-up to first frame, %d interleaved launches each:\n", kRounds);
  std::printf("  %-42s %10s %10s %10s %10s\n", "", "median ms", "min ms", "cpu ms", "peak MB");
  for (int p = 0; p < kPrograms; ++p) {
    std::printf("  %-42s %10.1f %10.1f %10.1f %10.1f\n", names[p], Median(rounds[p].ms), Min(rounds[p].ms),
                Median(rounds[p].cpu_ms), Median(rounds[p].rss_mb));
  }
  std::printf("  ours / xlib anchor: time %.2fx (median), %.2fx (min), cpu %.2fx, memory %.2fx (aim: within 1.3x)\n",
              Median(rounds[0].ms) / Median(rounds[1].ms), Min(rounds[0].ms) / Min(rounds[1].ms),
              Median(rounds[0].cpu_ms) / Median(rounds[1].cpu_ms), Median(rounds[0].rss_mb) / Median(rounds[1].rss_mb));
  if (!rounds[3].ms.empty()) {
    std::printf("aim 2, skinned window (basic.xml) / xlib anchor to the first frame: cpu %.2fx, memory %.2fx, time "
                "%.2fx (median), %.2fx (min) (aim: cpu and memory within 1.2x)\n",
                Median(rounds[3].cpu_ms) / Median(rounds[1].cpu_ms), Median(rounds[3].rss_mb) / Median(rounds[1].rss_mb),
                Median(rounds[3].ms) / Median(rounds[1].ms), Min(rounds[3].ms) / Min(rounds[1].ms));
  }

  // The skinned window at rest and under a hover change.
  const std::string window_program = ProgramPath("display_window_startup");
  std::string printed;
  LaunchOnce(window_program, {"--hover"}, &printed);
  unsigned long long put = 0, frames = 0;
  int c[4] = {}, b[4] = {};
  const size_t hover_at = printed.find("hover-pixels ");
  if (hover_at != std::string::npos &&
      std::sscanf(printed.c_str() + hover_at, "hover-pixels %llu %llu %d %d %d %d %d %d %d %d", &put, &frames, &c[0],
                  &c[1], &c[2], &c[3], &b[0], &b[1], &b[2], &b[3]) == 10) {
    std::printf("\nhover onto the install button (%d,%d,%d,%d): %llu frames of its hot fade put %llu pixels, all "
                "within (%d,%d,%d,%d); %llu pixels a frame, the button is %d\n",
                b[0], b[1], b[2], b[3], frames, put, c[0], c[1], c[2], c[3], frames ? put / frames : 0,
                (b[2] - b[0]) * (b[3] - b[1]));
  }
  constexpr int kIdleSeconds = 30;
  LaunchOnce(window_program, {"--idle", std::to_string(kIdleSeconds)}, &printed);
  double idle_ms = 0;
  const size_t idle_at = printed.find("idle-cpu ");
  if (idle_at != std::string::npos && std::sscanf(printed.c_str() + idle_at, "idle-cpu %lf", &idle_ms) == 1) {
    std::printf("idle skinned window over %d s: %.1f ms of processor time, %.3f %% of one core (aim: below 0.2 %%)\n",
                kIdleSeconds, idle_ms, idle_ms / (kIdleSeconds * 10.0));
  }
  return 0;
}
