// lumora-installer as a user meets it, under the current DISPLAY:
// - start-up: from starting the program to its first painted frame on the X
//   server (seen by reading the screen where the window is centred) and its
//   peak memory then, in launches taken in turn with the minimal Xlib + Cairo +
//   Pango anchor of bench/display (which reports its own frame time);
// - idle: the processor time the program uses over 30 s on the welcome page.
// Each launch gets throw-away XDG folders and registry stores and a report
// server address where nothing listens, so nothing of the user's is touched.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/display/first_frame_launch.h"

namespace {

namespace fs = std::filesystem;

using Launch = FirstFrameLaunch;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

long StatusKb(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return 0;
}

// Processor time a running process has used (all its threads), in
// milliseconds, from its CPU-time clock: nanoseconds, where /proc's counts are
// in 10 ms ticks.
double CpuMs(pid_t pid) {
  clockid_t clock;
  timespec used{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0) return 0;
  return used.tv_sec * 1e3 + used.tv_nsec / 1e6;
}

uint32_t Pixel(Display* d, int x, int y) {
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  const uint32_t p = static_cast<uint32_t>(XGetPixel(image, 0, 0));
  XDestroyImage(image);
  return p;
}

class InstallerLauncher {
 public:
  InstallerLauncher(std::string program, Display* display) : program_(std::move(program)), display_(display) {
    dir_ = fs::temp_directory_path() / ("lumora-installer-bench-" + std::to_string(getpid()));
  }
  ~InstallerLauncher() { fs::remove_all(dir_); }

  // Starts the program and waits until the screen's centre changes (the window
  // is centred on the work area). Leaves it running.
  Launch Start() {
    Launch result;
    fs::remove_all(dir_);
    for (const char* sub : {"config", "data", "run", "home", "programs"}) fs::create_directories(dir_ / sub);
    const int cx = DisplayWidth(display_, DefaultScreen(display_)) / 2;
    const int cy = DisplayHeight(display_, DefaultScreen(display_)) / 2;
    const uint32_t before = Pixel(display_, cx, cy);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    for (const std::string& extra :
         {"HOME=" + (dir_ / "home").string(), "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
          "XDG_DATA_HOME=" + (dir_ / "data").string(), "XDG_RUNTIME_DIR=" + (dir_ / "run").string(),
          "LUMORA_MACHINE_HIVE=" + (dir_ / "machine.db").string(),
          std::string("LUMORA_STATS_SERVER=http://127.0.0.1:9"), std::string("LUMORA_CDN_SERVER=http://127.0.0.1:9")})
      env.push_back(extra);
    const std::string install = "installPath:" + (dir_ / "programs").string();
    char* argv[] = {const_cast<char*>(program_.c_str()), const_cast<char*>(install.c_str()), nullptr};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int64_t start = MonotonicNs();
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv, envp.data()) != 0) return result;
    const int64_t deadline = start + 10'000'000'000LL;
    while (Pixel(display_, cx, cy) == before) {
      if (MonotonicNs() > deadline || waitpid(pid_, nullptr, WNOHANG) == pid_) return result;
    }
    result.ms = (MonotonicNs() - start) / 1e6;
    result.cpu_ms = CpuMs(pid_);
    result.rss_mb = StatusKb(pid_, "VmHWM:") / 1024.0;
    result.ok = true;
    return result;
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid() const { return pid_; }

 private:
  std::string program_;
  Display* display_;
  fs::path dir_;
  pid_t pid_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
  const std::string installer = argc > 1 ? argv[1] : LUMORA_INSTALLER;
  const std::string anchor = (here / "display_anchor_xlib").string();
  // The anchor draws the welcome page's header picture and the same text.
  const std::string picture = LUMORA_WELCOME_PICTURE;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "installer_bench: no X display\n");
    return 1;
  }
  InstallerLauncher launcher(installer, display);

  // Warm the file and font caches, as a user's second start.
  launcher.Start();
  launcher.Stop();
  LaunchToFirstFrame(anchor, {picture});

  constexpr int kRounds = 15;
  std::vector<double> ours_ms, ours_cpu, ours_mb, anchor_ms, anchor_cpu, anchor_mb;
  for (int i = 0; i < kRounds; ++i) {
    const Launch ours = launcher.Start();
    launcher.Stop();
    const FirstFrameLaunch base = LaunchToFirstFrame(anchor, {picture});
    if (ours.ok) ours_ms.push_back(ours.ms), ours_cpu.push_back(ours.cpu_ms), ours_mb.push_back(ours.rss_mb);
    if (base.ok) anchor_ms.push_back(base.ms), anchor_cpu.push_back(base.cpu_ms), anchor_mb.push_back(base.rss_mb);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (ours_ms.empty() || anchor_ms.empty()) {
    std::fprintf(stderr, "installer_bench: %s showed no frame\n", ours_ms.empty() ? installer.c_str() : anchor.c_str());
    return 1;
  }
  std::printf("start-up to first painted frame, %d interleaved launches each:\n", kRounds);
  std::printf("  %-36s %10s %10s %10s %10s\n", "", "median ms", "min ms", "cpu ms", "peak MB");
  std::printf("  %-36s %10.1f %10.1f %10.1f %10.1f\n", "lumora-installer (welcome page)", Median(ours_ms), Min(ours_ms),
              Median(ours_cpu), Median(ours_mb));
  std::printf("  %-36s %10.1f %10.1f %10.1f %10.1f\n", "xlib + cairo + pango, picture + text", Median(anchor_ms), Min(anchor_ms),
              Median(anchor_cpu), Median(anchor_mb));
  std::printf("aim 1, installer / anchor to the first frame: cpu %.2fx, memory %.2fx, time %.2fx (median), %.2fx (min) "
              "(aim: cpu and memory within 1.3x)\n",
              Median(ours_cpu) / Median(anchor_cpu), Median(ours_mb) / Median(anchor_mb), Median(ours_ms) / Median(anchor_ms),
              Min(ours_ms) / Min(anchor_ms));

  // Idle on the welcome page: processor time over 30 s once the fade-in is over.
  const Launch idle = launcher.Start();
  if (idle.ok) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double before = CpuMs(launcher.pid());
    std::this_thread::sleep_for(std::chrono::seconds(30));
    const double used = CpuMs(launcher.pid()) - before;
    std::printf(
        "aim 4, idle on the welcome page: %.0f ms of processor time in 30 s = %.3f %% of one core (aim: under 0.2 %%)\n", used,
        used / 30000.0 * 100.0);
  }
  launcher.Stop();
  XCloseDisplay(display);
  return 0;
}
